/*
 * Exercises the month-calendar painter, the grid control that draws with it, the date edit with
 * its popup calendar, and the Hijri side of all three. Painter tests compute cells and rectangles
 * with no control on screen; the rest call key, mouse and button handlers or send Qt events, then
 * read back dates, text, pixels and events fired. The current and corresponding calendars, the
 * user scale, the log's target and the Hijri month table are shared by the whole process, so a
 * test that changes one puts it back. A closed popup stays alive until posted events are
 * delivered, which is why tests with an open calendar flush the queue near their end.
 */
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/tests/prmCtrlsPictures.h"
#include "framework/controls/tests/prmCtrlsTestCompleting.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/controls/tests/prmCtrlsWindowSystem.h"

#include "base/commons/HejriDates.h"
#include "base/commons/HejriUtils.h"
#include "base/commons/UniDates.h"
#include "framework/database/kvHelpers.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkTimerClock.h"
#include "testing/kvTempDir.h"
#include "testing/kvUmmAlQura.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace tkKeys;

namespace {

using namespace UniDates;

TDateTime Day(Word Y, Word M, Word D) {
    return rtl::EncodeDate(Y, M, D);
}

// The current and corresponding calendars for one test, restored after.
class TCalendars {
public:
    TCalendars(const char* Current, const char* Correspond) { UniDate().Switch(Current, Correspond); }
    // Leaving the scope sets this fixed pair whatever was current before, so two of these objects
    // do not nest: the inner one would already end the outer one's choice.
    ~TCalendars() { UniDate().Switch("Gregorian", "Hejri"); }
};

// The darkest grey level in a rectangle of the image (255 when white).
int Darkest(const QImage& Image, const TRect& R) {
    // Starting from white means an empty rectangle gives 255. Right and Bottom are exclusive, and
    // the rectangle must lie inside the image, because QImage::pixel has no defined result outside
    // it.
    int darkest = 255;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            darkest = std::min(darkest, qGray(Image.pixel(x, y)));
    return darkest;
}

TRect InWindow(const TWinControl& Control, TRect R) {
    // The painter's rectangles count from the client area, while a grabbed picture also holds the
    // frame around it. The client's own offset in the window is added, so that pixels are read
    // from the intended cell. R is a copy and the caller's rectangle stays as it was.
    const TRect client = Control.ClientRectInWindow();
    R.Offset(client.Left, client.Top);
    return R;
}

class PrmCtrlsDate : public ::testing::Test {
protected:
    // Qt widgets cannot be built before an application object exists. The painter tests do without
    // this fixture because they create no control.
    void SetUp() override { tkForms::EnsureApplication(); }
};

using TCompletingDateEdit = prmCtrlsTest::TCompletingEdit<TprmDateEdit>;

// ---------------------------------------------------------------- painter

TEST(TDateGridPainter, LaysOutFourPartsBothWays) {
    TDateGridPainter painter;
    const TRect r{0, 0, painter.GridWidth(), painter.GridHeight()};
    // Six week columns of 26, the weekday names at 100 and the buttons at 20 add up to 276.
    EXPECT_EQ(r.Right, 6 * 26 + 100 + 20);
    // Seven weekday rows and one information row, 23 each, give 184; the information row therefore
    // starts at 7 * 23 = 161.
    EXPECT_EQ(r.Bottom, 8 * 23);
    EXPECT_EQ(painter.GetInfoRect(r), (TRect{0, 161, 276, 184}));
    EXPECT_EQ(painter.GetWeekRect(r), (TRect{0, 0, 100, 161}));
    EXPECT_EQ(painter.GetButtonsRect(r), (TRect{256, 0, 276, 161}));
    EXPECT_EQ(painter.GetDaysRect(r), (TRect{100, 0, 256, 161}));
    EXPECT_EQ(painter.CellRect(r, 0), (TRect{100, 0, 126, 23}));
    // Cells are numbered down each column, seven to a week. Cell 8 is 1 * 7 + 1, so column 1 and
    // row 1: left 100 + 26 = 126, top 23.
    EXPECT_EQ(painter.CellRect(r, 8), (TRect{126, 23, 152, 46}));

    // Mirroring swaps the two outer parts, so from the left come buttons 0 to 20, days 20 to 176
    // and weekdays 176 to 276. With the information row on top, these three also move down by its
    // 23.
    painter.SetUseRightToLeftAlignment(true);
    painter.SetInfoOnTop(true);
    EXPECT_EQ(painter.GetInfoRect(r), (TRect{0, 0, 276, 23}));
    EXPECT_EQ(painter.GetWeekRect(r), (TRect{176, 23, 276, 184}));
    EXPECT_EQ(painter.GetButtonsRect(r), (TRect{0, 23, 20, 184}));
    EXPECT_EQ(painter.GetDaysRect(r), (TRect{20, 23, 176, 184}));
    // Day columns count from the right edge.
    EXPECT_EQ(painter.CellRect(r, 0), (TRect{150, 23, 176, 46}));

    painter.SetShowButtons(false);
    EXPECT_EQ(painter.GridWidth(), 256);
    // With the buttons hidden the rectangle is entirely zero, not a zero-width strip at the edge,
    // and the grid is 20 narrower.
    EXPECT_EQ(painter.GetButtonsRect(r), TRect{});
}

// One month layout. The first cell's day is the previous month's length - StartIndex + 1, or 1
// when StartIndex is 0. The last cell's day is 42 - StartIndex less the length of the shown month.
// For April 2026 with Saturday first, StartIndex is 4, cell 0 shows 31 - 4 + 1 = 28 and cell 41
// shows 38 - 30 = 8.
struct TMonthCase {
    TDateTime Date;
    TWeekDay FirstDay;
    // The cell of day 1, which is the distance of its weekday from FirstDay. It also equals the
    // number of leading cells that belong to the month before.
    Integer StartIndex;
    Integer FirstCellDay; // the day number in cell 0
    Integer LastCellDay;  // the day number in cell 41
};

// Checks both ways of the mapping, from cell to day and from date to cell, for months that start
// in the first cell and months that start later.
TEST(TDateGridPainter, MapsCellsToDaysWithTheNeighbouringMonths) {
    const TMonthCase cases[] = {
        // 1 March 2026 is a Sunday: row 0 of column 0.
        {Day(2026, 3, 15), wdSunday, 0, 1, 11},
        // 1 April 2026 is a Wednesday.
        {Day(2026, 4, 30), wdSunday, 3, 29, 9},
        {Day(2026, 4, 1), wdSaturday, 4, 28, 8},
        // A leap February.
        {Day(2024, 2, 29), wdMonday, 3, 29, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rtl::DateToStr(c.Date));
        TDateGridPainter painter;
        painter.SetFirstDay(c.FirstDay);
        painter.SetInternalDate(c.Date);
        EXPECT_EQ(painter.StartIndex(), c.StartIndex);
        EXPECT_EQ(painter.IndexToDay(0), c.FirstCellDay);
        EXPECT_EQ(painter.IndexToDay(41), c.LastCellDay);
        // Whatever the leading cells show, the cell at StartIndex must hold day 1; the other cells
        // are counted from it.
        EXPECT_EQ(painter.IndexToDay(c.StartIndex), 1);
        EXPECT_EQ(painter.IndexToColor(c.StartIndex), painter.Colors().Text());
        // Cell 41 can never belong to the shown month: the latest start is cell 6, and a month of
        // 31 days then ends in cell 36.
        EXPECT_EQ(painter.IndexToColor(41), clSilver);
        // March 2026 starts in cell 0 and has no cell before it, so the leading colour can be
        // checked just for the other cases.
        if (c.StartIndex > 0) {
            EXPECT_EQ(painter.IndexToColor(c.StartIndex - 1), clSilver);
        }
        // IndexToDateDay gives the weekday number of a cell, not its day of the month, so it is
        // compared with the weekday of the month's first day.
        EXPECT_EQ(painter.IndexToDateDay(c.StartIndex), rtl::DayOfWeek(udtStartOfTheMonth(c.Date)));
        EXPECT_EQ(painter.GetIndex(), painter.DateToIndex(c.Date));
    }
}

TEST(TDateGridPainter, ColoursDefaultAndIgnoreUnknownIndexes) {
    TprmDateGridColors colors;
    // Colour values hold blue in the high byte and red in the low one, so 0xF4FFFF has blue F4 and
    // full green and red.
    EXPECT_EQ(colors.BKColor(), TColor(0xFFFFFF));
    EXPECT_EQ(colors.Info(), TColor(0xF4FFFF));
    EXPECT_EQ(colors.Button(), TColor(0xE1DCD7));
    EXPECT_EQ(colors.Border(), TColor(0xE1D5CB));
    // An index past either end of the colour list is answered with clNone instead of an error.
    EXPECT_EQ(colors.GetColor(10), clNone);
    EXPECT_EQ(colors.GetColor(-1), clNone);
    // Writing to an unknown index has to be accepted without effect; the call just has to return.
    colors.SetColor(42, clRed);
    TprmDateGridColors copy;
    copy.SetColor(dgcEmpty, clRed);
    // Assign copies the colour values themselves, so the red set in the other object must show up
    // here.
    colors.Assign(copy);
    EXPECT_EQ(colors.Empty(), clRed);
}

// ---------------------------------------------------------------- grid

TEST_F(PrmCtrlsDate, TheGridKeepsItsFixedSize) {
    auto grid = rtl::New<TprmDateGrid>();
    // The position is taken from the call, but the size of 5 by 5000 is overruled by what the
    // painter needs plus the frame on both sides.
    grid->SetBounds(10, 20, 5, 5000);
    const Integer frame = 2 * grid->NCSize();
    EXPECT_EQ(grid->Width(), 276 + frame);
    EXPECT_EQ(grid->Height(), 184 + frame);
    EXPECT_EQ(grid->Left(), 10);
    // Hiding the buttons resizes the control at once: 276 - 20 = 256, without another SetBounds.
    grid->SetShowButtons(false);
    EXPECT_EQ(grid->Width(), 256 + frame);
}

TEST_F(PrmCtrlsDate, MetricsFollowTheUserScaleAndChangeScale) {
    TFrameheart* core = prmEngines::Core();
    const Integer saved = core->Scale();
    // The painter takes the scale when it is built. The scale is put back right after the
    // constructor and before the checks, which also proves that an existing painter keeps its
    // metrics.
    core->SetScale(150);
    TDateGridPainter scaled;
    core->SetScale(saved);
    EXPECT_EQ(scaled.ColWidth(), 39);
    // 23 * 1.5 is 34.5 and rounds up to 35; the widths come out whole, such as 26 * 1.5 = 39.
    EXPECT_EQ(scaled.RowHeight(), 35);
    EXPECT_EQ(scaled.WeekWidth(), 150);
    EXPECT_EQ(scaled.ButtonWidth(), 30);

    auto grid = rtl::New<TprmDateGrid>();
    // The ratio 2/1 doubles the painted area, 276 to 552 and 184 to 368. The frame is added
    // afterwards, as NCSize reports it.
    grid->ChangeScale(2, 1, false);
    EXPECT_EQ(grid->Width(), 552 + 2 * grid->NCSize());
    EXPECT_EQ(grid->Height(), 368 + 2 * grid->NCSize());
}

TEST_F(PrmCtrlsDate, AnUnchangedDateFiresNothingAndOutsideDaysAreInert) {
    auto grid = rtl::New<TprmDateGrid>();
    int changes = 0;
    grid->OnDateChanged = [&] { ++changes; };
    grid->SetCurDate(Day(2026, 3, 15));
    EXPECT_EQ(changes, 1);
    // Setting the date that is already current must not fire the event, so the count stays at 1.
    grid->SetCurDate(Day(2026, 3, 15));
    EXPECT_EQ(changes, 1);
    // Cell 31 shows 1 April in silver: clicking it changes nothing.
    EXPECT_EQ(grid->IndexToDay(31), 0);
    // The grid reports day 0 for a cell outside the month, where the painter alone would give the
    // neighbour's number. Selecting such a cell is therefore refused, through the index here and
    // through the mouse below.
    grid->SetIndex(31);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 15)));
    EXPECT_EQ(changes, 1);
    const TRect cell = grid->Painter().CellRect(grid->ClientRect(), 31);
    grid->MouseDown(mbLeft, {ssLeft}, cell.Left + 3, cell.Top + 3);
    grid->MouseUp(mbLeft, {}, cell.Left + 3, cell.Top + 3);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 15)));
    // March 2026 starts in cell 0, so cell 9 is the 10th. This shows that SetIndex does work for a
    // cell inside the month.
    grid->SetIndex(9);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 10)));

    // What is drawn: dark day numbers in the month, silver ones beside it.
    grid->SetAlwaysSelect(false);
    // A fixed 32-bit format makes the grey levels comparable whatever format the grab delivers.
    const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
    const TRect client = grid->ClientRect();
    // Cell 20 is 21 March. A darkest pixel below 0x60 can come from its dark number, not from the
    // light background.
    EXPECT_LT(Darkest(image, InWindow(*grid, grid->Painter().CellRect(client, 20))), 0x60);
    // Cell 33 is 3 April. The lower limit rules out a dark number, and the upper limit proves that
    // something was drawn at all, since an empty cell would be nearly white.
    const int outside = Darkest(image, InWindow(*grid, grid->Painter().CellRect(client, 33)));
    EXPECT_GE(outside, 0xA0);
    EXPECT_LT(outside, 0xF0);
}

TEST_F(PrmCtrlsDate, StartOfYearTwiceGoesBackAYearAndEndOfYearForward) {
    auto grid = rtl::New<TprmDateGrid>();
    grid->SetCurDate(Day(2025, 3, 15));
    // Button 2 goes to the first day of the year. If the date is already there it goes one year
    // further back, so the second press leads from 1 January 2025 to 1 January 2024.
    grid->ButtonClicked(2);
    EXPECT_EQ(double(grid->InternalDate()), double(Day(2025, 1, 1)));
    grid->ButtonClicked(2);
    EXPECT_EQ(double(grid->InternalDate()), double(Day(2024, 1, 1)));
    grid->ButtonClicked(3);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2024, 12, 31)));
    // Button 3 mirrors this at the other end: from 31 December 2024, already the last day, it goes
    // on to 31 December 2025.
    grid->ButtonClicked(3);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2025, 12, 31)));
    // Button 0 goes one month back. November has no 31st, so the day is cut to 30.
    grid->ButtonClicked(0);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2025, 11, 30)));
    // Numbers outside the button column must leave the date alone.
    grid->ButtonClicked(8);
    grid->ButtonClicked(-1);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2025, 11, 30)));
}

TEST_F(PrmCtrlsDate, CancelRestoresTheDateBeforeThePress) {
    auto grid = rtl::New<TprmDateGrid>();
    int cancels = 0;
    grid->OnCancel = [&] { ++cancels; };
    // This is the date that cancelling has to bring back, even though a click on the 20th changes
    // the current date in between.
    grid->SetCurDate(Day(2026, 3, 10));
    const TRect client = grid->ClientRect();
    const TRect cell = grid->Painter().CellRect(client, 19); // 20 March
    grid->MouseDown(mbLeft, {ssLeft}, cell.Left + 4, cell.Top + 4);
    grid->MouseUp(mbLeft, {}, cell.Left + 4, cell.Top + 4);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 20)));
    // The buttons share the row height of the day cells, so button 6 is found as row 6 of the
    // button column. The press only marks it, as Button() shows; the release runs it and resets
    // the mark to -1.
    const TRect cancel = grid->Painter().RowRect(grid->GetButtonsRect(), 6);
    grid->MouseDown(mbLeft, {ssLeft}, cancel.Left + 4, cancel.Top + 4);
    EXPECT_EQ(grid->Button(), 6);
    grid->MouseUp(mbLeft, {}, cancel.Left + 4, cancel.Top + 4);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 10)));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(grid->Button(), -1);
}

TEST_F(PrmCtrlsDate, HijriCurrentDrivesMonthsAndYearButtons) {
    // Declared before the grid, so the calendars are switched back only after the grid has been
    // destroyed.
    TCalendars calendars("Hejri", "Gregorian");
    TUniviersalDateSystem* hejri = UniDate().Find("Hejri");
    ASSERT_NE(hejri, nullptr);
    auto grid = rtl::New<TprmDateGrid>();
    const TDateTime ramadan15 = hejri->EncodeDate(1445, 9, 15);
    grid->SetCurDate(ramadan15);
    // The shown month is the Hijri one: its first cell and its length come from Ramadan 1445, not
    // from the Gregorian month that holds the same day.
    EXPECT_EQ(double(grid->Painter().StartDate()), double(hejri->EncodeDate(1445, 9, 1)));
    EXPECT_EQ(grid->Painter().MaxDays(), hejri->DaysInMonth(1445, 9));
    EXPECT_EQ(grid->Painter().IndexToDay(grid->Index()), 15);
    EXPECT_EQ(udtMonthName(udtMonthOf(grid->InternalDate())), hejri->MonthName(9));
    // The information row shows the Gregorian day as the corresponding date.
    EXPECT_NE(grid->Painter().InfoText().find(rtl::FormatDateTime("yyyy-mm-dd", ramadan15)), std::string::npos);
    // The year buttons follow the current calendar too: first 1 Muharram 1445, then, as that is
    // already a year's start, 1 Muharram 1444. Button 1 then goes one Hijri month forward.
    grid->ButtonClicked(2);
    EXPECT_EQ(double(grid->InternalDate()), double(hejri->EncodeDate(1445, 1, 1)));
    grid->ButtonClicked(2);
    EXPECT_EQ(double(grid->InternalDate()), double(hejri->EncodeDate(1444, 1, 1)));
    grid->ButtonClicked(1);
    EXPECT_EQ(double(grid->CurDate()), double(hejri->EncodeDate(1444, 2, 1)));
}

TEST_F(PrmCtrlsDate, RightToLeftPutsWeekdaysRightAndButtonsLeft) {
    auto grid = rtl::New<TprmDateGrid>();
    grid->SetBiDiMode(bdRightToLeft);
    grid->SetCurDate(Day(2026, 3, 15));
    const TRect client = grid->ClientRect();
    EXPECT_EQ(grid->GetWeekRect().Right, client.Right);
    EXPECT_EQ(grid->GetButtonsRect().Left, client.Left);
    // Mirrored columns put the first week next to the weekday names, so cell 0 touches the right
    // edge of the days.
    EXPECT_EQ(grid->Painter().CellRect(client, 0).Right, grid->GetDaysRect().Right);
    const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
    const TRect c = grid->ClientRectInWindow();
    // $E1DCD7 is the button column (R D7, G DC, B E1), $EFEFEF the weekdays.
    EXPECT_EQ(image.pixel(c.Left + 2, c.Top + 2), qRgb(0xD7, 0xDC, 0xE1));
    // The point lies near the corner of weekday row 3, so that it meets the row's fill and not its
    // text.
    EXPECT_EQ(image.pixel(c.Right - 3, c.Top + 3 * 23 + 2), qRgb(0xEF, 0xEF, 0xEF));

    // Left moves a week forward right to left.
    Word left = 0x25;
    // Mirrored columns make the next week lie to the left: 15 + 7 = 22 March. KeyDown takes the
    // key by reference and sets it to 0 once it has used it.
    grid->KeyDown(left, {});
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 22)));
    EXPECT_EQ(left, 0);
}

// A key press that starts from 15 March 2026, the date it must lead to, and whether KeyDown zeroes
// the key.
struct TGridKeyCase {
    Word Key;
    TShiftState Shift;
    TDateTime To;
    bool Consumed;
};

// Days run down the columns, so Up steps a day and Left, in a left-to-right grid, steps a week.
// Ctrl+PageUp and Ctrl+PageDown move the date yet leave the key unconsumed, so a moved date does
// not imply a zeroed key. Shift+Up does neither.
TEST_F(PrmCtrlsDate, GridKeysMoveByDayWeekMonthAndYear) {
    const TGridKeyCase cases[] = {
        {VkUp, {}, Day(2026, 3, 14), true},
        {VkPageDown, {}, Day(2026, 3, 16), true},
        {VkHome, {}, Day(2026, 3, 1), true},
        {VkEnd, {}, Day(2026, 3, 31), true},
        {VkLeft, {}, Day(2026, 3, 8), true},
        {VkRight, {}, Day(2026, 3, 22), true},
        {VkPageUp, {ssCtrl}, Day(2026, 2, 15), false},
        {VkPageDown, {ssCtrl}, Day(2026, 4, 15), false},
        {VkHome, {ssCtrl}, Day(2026, 1, 1), true},
        {VkEnd, {ssCtrl}, Day(2026, 12, 31), true},
        {VkUp, {ssShift}, Day(2026, 3, 15), false},
    };
    auto grid = rtl::New<TprmDateGrid>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        // Every case starts again from the same date, so no case depends on the one before it.
        grid->SetCurDate(Day(2026, 3, 15));
        Word key = c.Key;
        grid->KeyDown(key, c.Shift);
        EXPECT_EQ(double(grid->CurDate()), double(c.To));
        EXPECT_EQ(key == 0, c.Consumed);
    }
    grid->SetCurDate(Day(2026, 3, 15));
    // A delta of -120 is one wheel notch towards the user and means the next day; the opposite
    // notch takes it back.
    EXPECT_TRUE(grid->DoMouseWheel({}, -120, 0, 0));
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 16)));
    grid->DoMouseWheel({}, 120, 0, 0);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 15)));
}

// ---------------------------------------------------------------- date edit

TEST_F(PrmCtrlsDate, AnEmptyEditGivesTheRangeEnds) {
    TprmDateEdit edit;
    // With no date typed, each reading has its own default, so that an empty edit can serve as an
    // open end of a range: 0 for the start, the last day of the year 3000 for the end.
    EXPECT_EQ(double(edit.AsDate()), 0);
    EXPECT_EQ(double(edit.AsFinalDate()), double(Day(3000, 12, 31)));
    // The end of today is 23:59:59.999, as a fraction of a day. The tolerance of 1e-8 day is about
    // 0.86 ms, small enough to tell it from the next midnight.
    const TDateTime endOfToday = rtl::Date() + (86399999.0 / 86400000.0);
    EXPECT_NEAR(edit.AsToDate().Value, endOfToday.Value, 1e-8);
    EXPECT_EQ(edit.AsTextDate(), "");
    // Date 0 is 30 December 1899, so the ISO form of an empty edit is that day, while the text
    // form is empty.
    EXPECT_EQ(edit.AsISODate(), "1899-12-30");
    edit.SetAsDate(Day(2024, 3, 5));
    EXPECT_EQ(edit.AsISODate(), "2024-03-05");
    EXPECT_EQ(double(edit.AsFinalDate()), double(Day(2024, 3, 5)));
    // Zero stands for no date: setting it clears the text instead of writing the year 1899.
    edit.SetAsDate(0);
    EXPECT_EQ(edit.Text(), "");
    edit.SetText("not a date at all");
    EXPECT_EQ(double(edit.AsDate()), 0);
}

TEST_F(PrmCtrlsDate, TypedDigitsGetTheSeparator) {
    TprmDateEdit edit;
    // KeyPress may change the edit's text before the character goes in. The lambda then does what
    // the native edit would do: append the character and move the caret behind it.
    const auto type = [&](const char* Digit) {
        std::string text = Digit;
        edit.KeyPress(text);
        edit.SetText(edit.Text() + text);
        edit.SetSelStart(Integer(edit.Text().size()));
    };
    // The separator comes with the next digit, not after a finished part. "31" stays bare until
    // "0" is pressed, which makes it "31-" and then "31-0".
    for (const char* d : {"3", "1", "0", "5"})
        type(d);
    EXPECT_EQ(edit.Text(), "31-05");
    std::string next = "2";
    // Here the digit is not appended, so the text shows just what KeyPress itself added.
    edit.KeyPress(next);
    EXPECT_EQ(edit.Text(), "31-05-");
    // A month of one digit is not complete yet, so "0" joins the 5 and no separator is inserted.
    edit.SetText("1/5");
    edit.SetSelStart(3);
    type("0");
    EXPECT_EQ(edit.Text(), "1/50");
}

TEST_F(PrmCtrlsDate, CorrectionCompletesTheYearAndKeepsTheSeparator) {
    TprmDateEdit edit;
    edit.SetText("1/5");
    edit.Correct();
    const Word year = rtl::YearOf(rtl::Date());
    // The missing year is taken from today, and the slash that was typed is kept in the rewritten
    // text.
    EXPECT_EQ(edit.Text(), kvHelpers::udtDateToStr(Day(year, 5, 1), '/', ' ', false));
    EXPECT_NE(edit.Text().find('/'), std::string::npos);
}

TEST_F(PrmCtrlsDate, AHijriYearTypedUnderGregorianIsReadAsHijri) {
    TUniviersalDateSystem* hejri = UniDate().Find("Hejri");
    ASSERT_NE(hejri, nullptr);
    TprmDateEdit edit;
    edit.SetText("1-9-1445");
    edit.Correct();
    // A year like 1445 typed under the Gregorian calendar is taken as Hijri, so the text means a
    // day in March 2024.
    const TDateTime ramadan1 = hejri->EncodeDate(1445, 9, 1);
    EXPECT_EQ(double(edit.AsDate()), double(ramadan1));
    EXPECT_EQ(rtl::YearOf(edit.AsDate()), 2024);

    // Without a calendar named "Hejri" the Gregorian day stays.
    std::unique_ptr<TUniviersalDateSystem> taken = UniDate().Extract(hejri);
    edit.SetText("1-9-1445");
    edit.Correct();
    const TDateTime september = Day(1445, 9, 1);
    // The calendar goes back, and the pair is selected again, before the result is checked. Later
    // tests look it up by name and need it as the corresponding calendar.
    UniDate().Add(std::move(taken));
    UniDate().Switch("Gregorian", "Hejri");
    EXPECT_EQ(double(edit.AsDate()), double(september));
}

TEST_F(PrmCtrlsDate, CtrlHomeGoesToTheMonthsFirstThenThePreviousMonth) {
    struct TCase {
        TDateTime From, To;
    };
    const TCase cases[] = {
        {Day(2026, 3, 1), Day(2026, 2, 1)}, {Day(2026, 3, 17), Day(2026, 3, 1)}, {Day(2026, 1, 1), Day(2025, 12, 1)}};
    TprmDateEdit edit;
    // In the edit, Ctrl+Home works by month, whereas in the grid it goes to the start of the year.
    // From the 17th it stops at the 1st; from a 1st it goes to the month before, across the year's
    // end if need be.
    for (const auto& c : cases) {
        SCOPED_TRACE(rtl::DateToStr(c.From));
        edit.SetAsDate(c.From);
        Word key = VkHome;
        edit.KeyDown(key, {ssCtrl});
        EXPECT_EQ(key, 0);
        EXPECT_EQ(double(edit.AsDate()), double(c.To));
    }
}

// Enter, a paste and leaving the edit complete a partly typed date: the
// completion shows the whole date with the part it added selected, and Enter
// and leaving then rewrite it in the date's own form.
TEST_F(PrmCtrlsDate, EnterPasteAndExitCompleteThePartlyTypedDate) {
    using namespace prmCtrlsTest;
    // Completed lists the texts handed to the completion, in order; Selected is the part of the
    // final text that is left selected.
    struct TCase {
        TCompleteWay Way;
        const char* Typed;
        std::string Text, Selected;
        std::vector<std::string> Completed;
    };
    const std::string year = std::to_string(rtl::YearOf(rtl::Date()));
    const std::string firstOfMay = kvHelpers::udtDateToStr(Day(rtl::YearOf(rtl::Date()), 5, 1), '/', ' ', false);
    const std::string today = kvHelpers::udtDateToStr(rtl::Date(), '-', ' ', false);
    // The ways differ in what they leave. Enter ends in the full form with nothing selected, while
    // a paste keeps "1/5" and selects the "/" and year added to it. The typed blanks are dropped
    // before completion. A 31 February becomes the 29th in the leap year 2024, with nothing
    // selected, because the day was replaced rather than text added.
    const TCase cases[] = {
        {wayEnter, "1/5", firstOfMay, "", {"1/5"}},
        {wayPaste, "1/5", "1/5/" + year, "/" + year, {"1/5"}},
        {wayComplete, " 7-3 ", "7-3-" + year, "-" + year, {"7-3"}},
        {wayComplete, "31/2/2024", "29/2/2024", "", {"31/2/2024"}},
        {wayExit, "1/5", firstOfMay, "", {}},
        // A bare dash is completed (no None entry is admitted) to today.
        {wayExit, "-", today, "", {"-"}},
        {wayExit, "15-06-2025", "15-06-2025", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Way) + " " + c.Typed);
        // A new edit for each case keeps the recorded completions and browses from adding up.
        TCompletingDateEdit edit;
        prmCtrlsTest::CompleteBy(edit, c.Way, c.Typed);
        EXPECT_EQ(edit.Text(), c.Text);
        EXPECT_EQ(edit.SelText(), c.Selected);
        EXPECT_EQ(edit.Completed, c.Completed);
        EXPECT_EQ(edit.Browses, 0);
    }
}

TEST_F(PrmCtrlsDate, F4BrowsesAndCtrlEnterStillSetsToday) {
    TCompletingDateEdit edit;
    EXPECT_FALSE(edit.AutoComplete());
    EXPECT_FALSE(edit.AutoDropDown());
    edit.SetAsDate(Day(2026, 3, 10));
    prmCtrlsTest::PressKey(edit, Qt::Key_F4);
    EXPECT_EQ(edit.Browses, 1);
    int clicks = 0;
    edit.OnButtonClick = [&] { ++clicks; };
    // Ctrl+Enter is a shortcut of its own: it writes today over 10 March without counting as a
    // button click and without running the completion that plain Enter starts.
    prmCtrlsTest::PressKey(edit, Qt::Key_Return, Qt::ControlModifier, "\r");
    EXPECT_EQ(double(edit.AsDate()), double(rtl::Date()));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(edit.Completed.empty());
}

// A grid host of the edit: Enter completes the date before it is accepted,
// and the keys the framework edit turns into moves go to the host.
TEST_F(PrmCtrlsDate, InAGridEnterAcceptsTheCompletedDateAndPagesMoveTheGrid) {
    // Stands in for the grid and just records the moves it is sent.
    class THost : public IInplacer {
    public:
        void InplaceMove(TInplaceMove Move) override { Moves.push_back(Move); }
        std::vector<TInplaceMove> Moves;
    } host;
    struct TCase {
        Word Key;
        TShiftState Shift;
        const char* Typed;
        std::string Text;
        std::vector<TInplaceMove> Moves;
    };
    const std::string year = std::to_string(rtl::YearOf(rtl::Date()));
    const std::string eleventh = prmDateText::DateText(Day(2026, 3, 11));
    // The accepted text is the completed "1/5/" and year, not the full form that Enter gives
    // outside a grid. Page Down and Down leave the text alone and reach the host as moves, while
    // Ctrl+Down changes the date and tells the host that editing has begun.
    const TCase cases[] = {
        {VkReturn, {}, "1/5", "1/5/" + year, {imovAccept}},
        {VkPageDown, {}, "10-03-2026", "10-03-2026", {imovPageDown}},
        {VkDown, {}, "10-03-2026", "10-03-2026", {imovDown}},
        // Ctrl+Down stays the edit's: the next day.
        {VkDown, {ssCtrl}, "10-03-2026", eleventh, {imovEdit}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed + std::string(" key ") + std::to_string(c.Key));
        TprmDateEdit edit;
        edit.SetInplacer(&host);
        host.Moves.clear();
        edit.SetText(c.Typed);
        Word key = c.Key;
        edit.KeyDown(key, c.Shift);
        // The key is consumed in all cases, whether the edit used it or passed a move to the host.
        EXPECT_EQ(key, 0);
        EXPECT_EQ(edit.Text(), c.Text);
        EXPECT_EQ(host.Moves, c.Moves);
        // The edit holds a plain pointer to the host, so it is detached before it is destroyed.
        edit.SetInplacer(nullptr);
    }
}

// Delete, like a typed character, restarts the open calendar's refresh
// without being swallowed; closing applies a pending refresh.
TEST_F(PrmCtrlsDate, DeleteRestartsTheOpenCalendarsRefresh) {
    // Time stands still until Advance is called, so the delay can be tested to the millisecond.
    // The clock is declared before the edit, which uses it by pointer, and so outlives it.
    TManualTimerClock clock;
    TprmDateEdit edit;
    edit.SetClock(&clock);
    edit.SetVisible(true);
    edit.SetAsDate(Day(2026, 3, 10));
    const std::string shown = edit.Text();
    edit.SetSelStart(0);
    prmCtrlsTest::PressKey(edit, Qt::Key_Delete);
    EXPECT_EQ(edit.Text(), shown.substr(1));
    EXPECT_FALSE(edit.InDroopyTimer()); // closed: nothing to refresh

    edit.SetAsDate(Day(2026, 3, 10));
    edit.DropDown();
    ASSERT_NE(edit.PopupDate(), nullptr);
    // With the caret at 0, Delete removes the first character, which is why substr(1) is expected.
    edit.SetSelStart(0);
    prmCtrlsTest::PressKey(edit, Qt::Key_Delete);
    EXPECT_EQ(edit.Text(), shown.substr(1));
    EXPECT_TRUE(edit.InDroopyTimer());
    // One step short of the delay the refresh is still pending; the last step runs it. It must
    // leave the calendar open.
    clock.Advance(DroopyTimerDelay - 1);
    EXPECT_TRUE(edit.InDroopyTimer());
    clock.Advance(1);
    EXPECT_FALSE(edit.InDroopyTimer());
    EXPECT_TRUE(edit.DroppedDown());

    prmCtrlsTest::TypeText(edit, "1");
    EXPECT_TRUE(edit.InDroopyTimer());
    // Closing must not leave a refresh waiting for a calendar that is gone.
    edit.CloseUp(true);
    EXPECT_FALSE(edit.InDroopyTimer());
    QCoreApplication::sendPostedEvents();
}

// The framework form finds the date edit among its controls and gathers the
// date beside the edit's text and caption.
TEST_F(PrmCtrlsDate, AFormGathersTheDateWithTextAndCaption) {
    TprmDateEdit edit;
    edit.SetName("DueDate");
    edit.SetLabelText("تاريخ الاستحقاق");
    edit.SetAsDate(Day(2024, 2, 29));
    const std::shared_ptr<IMiscParams> params = prmCtrlsTest::GatheredOnAForm(edit);
    // The checks below go through the returned entry, so the test stops here if the date was not
    // gathered at all.
    ASSERT_NE(params->ItemOfName("DueDate"), nullptr);
    EXPECT_EQ(double(params->GetParam("DueDate")->GetAsDateTime()), double(Day(2024, 2, 29)));
    EXPECT_EQ(params->GetParam("DueDate_Text")->GetAsString(), edit.Text());
    EXPECT_EQ(params->GetParam("DueDate_Caption")->GetAsString(), "تاريخ الاستحقاق");
}

// The toolkit's tooltip request shows the date's hint; an empty edit has none.
TEST_F(PrmCtrlsDate, TheTooltipNamesTheMonthAndTheCorrespondingDay) {
    TprmDateEdit edit;
    edit.SetBounds(0, 0, 240, 23);
    edit.SetVisible(true);
    EXPECT_EQ(edit.HintText(), "");
    edit.SetAsDate(Day(2024, 2, 29));
    const QPoint at(5, 5);
    // The request carries the point in both the line edit's and the screen's coordinates, and goes
    // to the inner line edit, where Qt would deliver it.
    QHelpEvent request(QEvent::ToolTip, at, edit.LineEdit()->mapToGlobal(at));
    QApplication::sendEvent(edit.LineEdit(), &request);
    ASSERT_TRUE(QToolTip::isVisible());
    const std::string shown = QToolTip::text().toStdString();
    EXPECT_EQ(shown, edit.HintText());
    // A reverse search limited to position 0 succeeds only when the hint begins with the month's
    // name.
    EXPECT_EQ(shown.rfind(udtMonthName(2), 0), 0u) << shown;
    EXPECT_NE(shown.find(udtISOCorrespondStr(Day(2024, 2, 29), '-', 'T', false)), std::string::npos) << shown;
    // The tooltip belongs to the whole application and could otherwise stay up for the next test.
    QToolTip::hideText();
}

TEST_F(PrmCtrlsDate, DroppingDownOnAnEmptyEditWritesTodayAndCancelEmptiesIt) {
    TprmDateEdit edit;
    edit.SetVisible(true);
    edit.DropDown();
    TPopupDateGrid* popup = edit.PopupDate();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(edit.Text(), prmDateText::DateText(rtl::Date()));
    EXPECT_FALSE(popup->TabStop());
    EXPECT_TRUE(popup->IsDropDown());
    // The popup never takes the focus.
    EXPECT_FALSE(popup->Focused());
    // Each change in the popup is written to the edit at once, without waiting for it to close.
    popup->ButtonClicked(1);
    EXPECT_EQ(edit.Text(), prmDateText::DateText(udtIncMonth(rtl::Date(), 1)));
    // Cancelling returns to the state before the drop down, which was an empty text and not
    // today's date. The edit forgets the popup immediately, but the object itself is kept, since
    // it is still running its own button handler.
    popup->ButtonClicked(6);
    EXPECT_EQ(edit.Text(), "");
    EXPECT_EQ(edit.PopupDate(), nullptr);
    EXPECT_FALSE(edit.DroppedDown());
    EXPECT_TRUE(prmPopups::IsKept(popup));
    // Delivering the posted events is what releases the closed popup.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(prmPopups::IsKept(popup));
}

TEST_F(PrmCtrlsDate, ReleasingTheMouseOnADayChoosesIt) {
    TprmDateEdit edit;
    edit.SetVisible(true);
    edit.SetAsDate(Day(2026, 3, 10));
    edit.DropDown();
    TPopupDateGrid* popup = edit.PopupDate();
    ASSERT_NE(popup, nullptr);
    // March 2026 starts in cell 0, so cell 24 is the 25th. The release, not the press, chooses the
    // day and closes the calendar.
    const TRect cell = popup->Painter().CellRect(popup->ClientRect(), 24); // 25 March
    popup->MouseDown(mbLeft, {ssLeft}, cell.Left + 3, cell.Top + 3);
    popup->MouseUp(mbLeft, {}, cell.Left + 3, cell.Top + 3);
    EXPECT_EQ(double(edit.AsDate()), double(Day(2026, 3, 25)));
    EXPECT_FALSE(edit.DroppedDown());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(prmPopups::IsKept(popup));
}

TEST_F(PrmCtrlsDate, AnOpenCalendarTakesTheArrowsAndOutlivesItsEdit) {
    // Declared outside the inner block because the popup is used after its edit has been
    // destroyed.
    TPopupDateGrid* popup = nullptr;
    {
        TprmDateEdit edit;
        edit.SetVisible(true);
        edit.SetAsDate(Day(2026, 3, 10));
        edit.DropDown();
        popup = edit.PopupDate();
        ASSERT_NE(popup, nullptr);
        Word down = VkDown;
        // While the calendar is open the edit passes its keys on to it: Down goes to the 11th,
        // Ctrl+Page Down to 11 April, and Enter closes it and keeps that date.
        edit.KeyDown(down, {});
        EXPECT_EQ(down, 0);
        EXPECT_EQ(double(edit.AsDate()), double(Day(2026, 3, 11)));
        Word pageDown = VkPageDown;
        edit.KeyDown(pageDown, {ssCtrl});
        EXPECT_EQ(double(edit.AsDate()), double(Day(2026, 4, 11)));
        Word enter = VkReturn;
        edit.KeyDown(enter, {});
        EXPECT_FALSE(edit.DroppedDown());
        EXPECT_EQ(double(edit.AsDate()), double(Day(2026, 4, 11)));
        edit.DropDown();
        popup = edit.PopupDate();
        ASSERT_NE(popup, nullptr);
        // The edit goes while its calendar is open.
    }
    EXPECT_TRUE(prmPopups::IsKept(popup));
    // The popup still works as a grid here, so a date change must not reach for the destroyed
    // edit.
    popup->SetCurDate(Day(2026, 5, 1)); // no edit to write to any more
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(prmPopups::IsKept(popup));
}

TEST_F(PrmCtrlsDate, TheEditGathersItsDate) {
    TprmDateEdit edit;
    edit.SetName("DueDate");
    edit.SetAsDate(Day(2024, 2, 29));
    auto params = prmClasses::MakeParams();
    // Asks the edit directly, without a form around it, so just the date entry is expected.
    edit.GatherParams(params);
    EXPECT_EQ(double(params->GetParam("DueDate")->GetAsDateTime()), double(Day(2024, 2, 29)));
    // The hint: month name, the corresponding word and the Hijri date.
    const std::string hint = edit.HintText();
    EXPECT_EQ(hint.rfind(udtMonthName(2), 0), 0u) << hint;
    EXPECT_NE(hint.find(udtISOCorrespondStr(Day(2024, 2, 29), '-', 'T', false)), std::string::npos) << hint;
}

TEST_F(PrmCtrlsDate, PicturesInBothDirections) {
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode);
        auto grid = rtl::New<TprmDateGrid>();
        grid->SetBiDiMode(mode);
        grid->SetCurDate(Day(2026, 3, 15));
        TprmDateEdit edit;
        edit.SetBiDiMode(mode);
        edit.SetBounds(0, 0, 300, 23);
        edit.SetLabelText(mode == bdRightToLeft ? "تاريخ الفاتورة" : "Invoice date");
        edit.SetVisible(true);
        edit.SetAsDate(Day(2026, 3, 15));
        edit.DropDown();
        ASSERT_NE(edit.PopupDate(), nullptr);
        // The popup is grabbed while it is still open; the saved sheet is for looking at, and the
        // checks below do not depend on it.
        const QImage sheet = prmCtrlsPictures::Stack({grid->Grab(), edit.Grab(), edit.PopupDate()->Grab()});
        prmCtrlsPictures::Save(mode == bdRightToLeft ? "date-rtl" : "date-ltr", sheet);
        // A date reads left to right in both; it stands on the reading side.
        EXPECT_EQ(edit.UseRightToLeftAlignment(), mode == bdRightToLeft);
        kvtest::ExpectShownText(kvtest::ShownEditText(*edit.Widget()), "the date edit");
        // The popup mirrors with its edit: the weekday column is on the right.
        EXPECT_EQ(edit.PopupDate()->GetWeekRect().Right == edit.PopupDate()->ClientRect().Right, mode == bdRightToLeft);
        edit.CloseUp(false);
        // Releases this round's popup before the next direction builds a new edit.
        QCoreApplication::sendPostedEvents();
    }
}

TEST_F(PrmCtrlsDate, OnXThePopupLeavesTheFocusInTheEdit) {
    // Focus and window activation need a real window system, so on other platforms the test is
    // skipped and the one below starts it under a virtual X server.
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server (run by PrmCtrlsDate.PopupFocusUnderXvfb)";
    TprmDateEdit edit;
    edit.SetBounds(40, 40, 260, 23);
    edit.SetVisible(true);
    edit.Widget()->activateWindow();
    edit.SetFocus();
    // Activation on X is answered later by an event, so the test waits for the focus before it
    // opens the popup.
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return edit.Focused(); }));
    edit.DropDown();
    TPopupDateGrid* popup = edit.PopupDate();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return popup->GetHandle()->isVisible(); }));
    // Gives a late focus change up to 200 ms to arrive; without it a popup that takes the focus
    // could go unnoticed.
    QApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(edit.Focused());
    EXPECT_EQ(QApplication::activeWindow(), edit.Widget()->window());
    edit.CloseUp(true);
    // Waiting for the release ensures that the focus is checked after the popup has really gone.
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return !prmPopups::IsKept(popup); }));
    EXPECT_TRUE(edit.Focused());
}

TEST_F(PrmCtrlsDate, PopupFocusUnderXvfb) {
    // The other test is found by this text, so it must be changed together with that test's name.
    prmCtrlsWindowSystem::ExpectPassesUnderXvfb("PrmCtrlsDate.OnXThePopupLeavesTheFocusInTheEdit");
}

} // namespace

// ---------------------------------------------------------------- Hijri days

namespace {

std::string HijriIso(const kvtest::THijriDay& D) {
    // Zero padding gives the form used in the information row and the hint, for example
    // 1445-09-01.
    return rtl::Format("%.4d-%.2d-%.2d", {D.Year, D.Month, D.Day});
}

// Day, month and year as the edit writes them, with its separator.
std::string HijriText(const kvtest::THijriDay& D, const std::string& Sep) {
    // The day comes first and day and month are padded: with "-" as separator, 1 Ramadan 1445
    // becomes "01-09-1445".
    return rtl::Format("%.2d", {D.Day}) + Sep + rtl::Format("%.2d", {D.Month}) + Sep + rtl::Format("%.4d", {D.Year});
}

} // namespace

// With the Hijri calendar current, the month calendar shows, and the date edit
// writes and reads, the Umm al-Qura day of every day of five years.
TEST_F(PrmCtrlsDate, HijriCalendarAndEditFollowUmmAlQuraEveryDayOf2023To2027) {
    TCalendars calendars("Hejri", "Gregorian");
    // The expected days come from this separate calculation and not from the calendar code being
    // tested.
    kvtest::UmmAlQura icu;
    auto grid = rtl::New<TprmDateGrid>();
    TprmDateEdit edit;
    int days = 0;
    // A date is a count of days held in a double, so adding 1 leads to the next day.
    for (double day = Day(2023, 1, 1); day <= Day(2027, 12, 31); ++day, ++days) {
        const kvtest::THijriDay expected = icu.Decode(day);
        SCOPED_TRACE(rtl::FormatDateTime("yyyy-mm-dd", day) + " is " + expected.Text());
        grid->SetCurDate(day);
        const TDateGridPainter& painter = grid->Painter();
        // Fatal checks stop the test at the first wrong day, whose date the trace names, instead
        // of repeating the failure for the rest of the range.
        ASSERT_EQ(double(painter.StartDate()), icu.Encode({expected.Year, expected.Month, 1}));
        ASSERT_EQ(painter.MaxDays(), icu.MonthDays(expected.Year, expected.Month));
        ASSERT_EQ(painter.IndexToDay(grid->Index()), expected.Day);
        ASSERT_TRUE(painter.IndexInMonth(grid->Index()));
        // Months count from 1 and the table of names from 0, so month 9 is entry 8.
        ASSERT_EQ(udtMonthName(udtMonthOf(grid->InternalDate())), HejriDates::HejriMonthEnglish[expected.Month - 1]);
        ASSERT_NE(painter.InfoText().find(rtl::FormatDateTime("yyyy-mm-dd", day)), std::string::npos);

        edit.SetAsDate(day);
        // The day is written with two digits, so the third character is the separator in use.
        const std::string sep = edit.Text().substr(2, 1);
        ASSERT_EQ(edit.Text(), HijriText(expected, sep));
        // Typed without padding, as in "1-9-1445", so this also covers reading short days and
        // months.
        edit.SetText(std::to_string(expected.Day) + "-" + std::to_string(expected.Month) + "-" +
                     std::to_string(expected.Year));
        edit.Correct();
        ASSERT_EQ(double(edit.AsDate()), day) << edit.Text();
    }
    // Four years of 365 days and the leap year 2024 with 366 make 1826, proof that the loop
    // covered the whole range.
    EXPECT_EQ(days, 1826);
    // 1 Ramadan 1445 was Monday 11 March 2024 (the mean months have it on the
    // Tuesday), and a month's button leads to 1 Shawwal, 10 April.
    grid->SetCurDate(Day(2024, 3, 11));
    EXPECT_EQ(grid->Painter().IndexToDay(grid->Index()), 1);
    // Weekdays count from Sunday as 1, so Monday is 2.
    EXPECT_EQ(grid->Painter().StartDay(), 2);
    grid->SetBiDiMode(bdRightToLeft);
    prmCtrlsPictures::Save("date-hijri-ramadan-1445", prmCtrlsPictures::Stack({grid->Grab()}));
    grid->ButtonClicked(1);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2024, 4, 10)));
}

// With the Gregorian calendar current (the default), the Hijri date beside it,
// in the calendar's information row and the edit's hint, is the Umm al-Qura
// day, and a Hijri date typed into the edit is read as that day, also the
// 29th and 30th of Safar, which February does not have.
TEST_F(PrmCtrlsDate, GregorianCalendarAndEditShowAndReadUmmAlQuraEveryDayOf2023To2027) {
    TCalendars calendars("Gregorian", "Hejri");
    kvtest::UmmAlQura icu;
    auto grid = rtl::New<TprmDateGrid>();
    TprmDateEdit edit;
    int safarEnds = 0;
    for (double day = Day(2023, 1, 1); day <= Day(2027, 12, 31); ++day) {
        const kvtest::THijriDay expected = icu.Decode(day);
        SCOPED_TRACE(rtl::FormatDateTime("yyyy-mm-dd", day) + " is " + expected.Text());
        grid->SetCurDate(day);
        ASSERT_NE(grid->Painter().InfoText().find(HijriIso(expected)), std::string::npos) << grid->Painter().InfoText();
        edit.SetAsDate(day);
        ASSERT_NE(edit.HintText().find(HijriIso(expected)), std::string::npos) << edit.HintText();
        // The same text is a Hijri date while the Gregorian calendar is current. For 30-2 of a
        // Hijri year, the day must not first be cut to February's length, as 31/2/2024 is.
        edit.SetText(std::to_string(expected.Day) + "-" + std::to_string(expected.Month) + "-" +
                     std::to_string(expected.Year));
        edit.Correct();
        ASSERT_EQ(double(edit.AsDate()), day) << edit.Text();
        if (expected.Month == 2 && expected.Day >= 29) ++safarEnds;
    }
    // Without such a day in the range, the loop would say nothing about the end of Safar.
    EXPECT_GT(safarEnds, 0);
}

namespace {

// Collects the log's lines.
class TDateLogLines : public ILogger {
public:
    void LogWrite(const std::string& S, Integer) override { Add(S); }
    void LogWriteLn(const std::string& S, Integer) override { Add(S); }
    std::vector<std::string> Lines() {
        // Returns a copy made under the lock, so the caller can search it while further lines are
        // being added.
        std::lock_guard lock(FMutex);
        return FLines;
    }

private:
    void Add(const std::string& S) {
        std::lock_guard lock(FMutex);
        FLines.push_back(S);
    }
    std::mutex FMutex;
    std::vector<std::string> FLines;
};

} // namespace

// A Hijri table that cannot be read is written to the application's log, and
// the calendar shows the arithmetic calendar's months; the shipped one reads.
TEST_F(PrmCtrlsDate, AnUnreadableHijriTableIsLoggedAndTheArithmeticMonthsShown) {
    TCalendars calendars("Hejri", "Gregorian");
    kvtest::TempDir dir;
    // No file of this name is created in the new directory, so loading it must fail.
    const std::string missing = dir.File("hejri.txt");
    auto lines = std::make_shared<TDateLogLines>();
    prmClasses::Log()->SetLogger(lines);
    const bool read = HejriUtils::LoadDefaultHejriFile(missing);
    // The line may reach the logger later than the call that caused it, so pending work is
    // processed for up to 5000 ms until it appears. The lines are then searched once more for the
    // answer.
    const auto logged = [&lines](const std::string& Part) {
        rtl::ProcessPendingUntil(
            [&] {
                for (const std::string& line : lines->Lines())
                    if (line.find(Part) != std::string::npos) return true;
                return false;
            },
            5000);
        for (const std::string& line : lines->Lines())
            if (line.find(Part) != std::string::npos) return true;
        return false;
    };
    const bool wasLogged = logged("Cannot read the Hijri month table \"" + missing + "\": File Not Found");
    auto grid = rtl::New<TprmDateGrid>();
    // The two calendars disagree on this day's month: Ramadan 1445 starts on 11 March by the table
    // and on 12 March by the arithmetic months. A grid that ignored the failed load would
    // therefore show a different start.
    const double day = Day(2024, 4, 9);
    grid->SetCurDate(day);
    Word y, m, d;
    HejriDates::Hejri_DecodeDate(day, y, m, d);
    const double arithmeticStart = HejriDates::Hejri_EncodeDate(y, m, 1);
    // Has to be read before the shipped table is loaded again below.
    const double shownStart = grid->Painter().StartDate();
    // The table and the logger are put back before the first check, so that a failing one cannot
    // leave later tests without them.
    const bool restored = HejriUtils::LoadDefaultHejriFile();
    prmClasses::Log()->SetLogger(nullptr);

    EXPECT_FALSE(read);
    EXPECT_TRUE(wasLogged);
    EXPECT_EQ(shownStart, arithmeticStart);
    // The remaining checks need the shipped table, so the test ends here if it did not load.
    ASSERT_TRUE(restored);
    grid->SetCurDate(day);
    kvtest::UmmAlQura icu;
    const kvtest::THijriDay expected = icu.Decode(day);
    // The same grid and day now show the table's month start again, which proves that the
    // arithmetic months were a fallback and did not stick.
    EXPECT_EQ(double(grid->Painter().StartDate()), icu.Encode({expected.Year, expected.Month, 1}));
}
