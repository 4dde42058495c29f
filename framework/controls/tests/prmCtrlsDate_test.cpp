#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/tests/prmCtrlsPictures.h"
#include "framework/controls/tests/prmCtrlsWindowSystem.h"

#include "base/commons/UniDates.h"
#include "framework/database/kvHelpers.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <memory>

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
    ~TCalendars() { UniDate().Switch("Gregorian", "Hejri"); }
};

// The darkest grey level in a rectangle of the image (255 when white).
int Darkest(const QImage& Image, const TRect& R) {
    int darkest = 255;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            darkest = std::min(darkest, qGray(Image.pixel(x, y)));
    return darkest;
}

TRect InWindow(const TWinControl& Control, TRect R) {
    const TRect client = Control.ClientRectInWindow();
    R.Offset(client.Left, client.Top);
    return R;
}

class PrmCtrlsDate : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
};

// ---------------------------------------------------------------- painter

TEST(TDateGridPainter, LaysOutFourPartsBothWays) {
    TDateGridPainter painter;
    const TRect r{0, 0, painter.GridWidth(), painter.GridHeight()};
    EXPECT_EQ(r.Right, 6 * 26 + 100 + 20);
    EXPECT_EQ(r.Bottom, 8 * 23);
    EXPECT_EQ(painter.GetInfoRect(r), (TRect{0, 161, 276, 184}));
    EXPECT_EQ(painter.GetWeekRect(r), (TRect{0, 0, 100, 161}));
    EXPECT_EQ(painter.GetButtonsRect(r), (TRect{256, 0, 276, 161}));
    EXPECT_EQ(painter.GetDaysRect(r), (TRect{100, 0, 256, 161}));
    EXPECT_EQ(painter.CellRect(r, 0), (TRect{100, 0, 126, 23}));
    EXPECT_EQ(painter.CellRect(r, 8), (TRect{126, 23, 152, 46}));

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
    EXPECT_EQ(painter.GetButtonsRect(r), TRect{});
}

struct TMonthCase {
    TDateTime Date;
    TWeekDay FirstDay;
    Integer StartIndex;
    Integer FirstCellDay; // the day number in cell 0
    Integer LastCellDay;  // the day number in cell 41
};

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
        EXPECT_EQ(painter.IndexToDay(c.StartIndex), 1);
        EXPECT_EQ(painter.IndexToColor(c.StartIndex), painter.Colors().Text());
        EXPECT_EQ(painter.IndexToColor(41), clSilver);
        if (c.StartIndex > 0) {
            EXPECT_EQ(painter.IndexToColor(c.StartIndex - 1), clSilver);
        }
        EXPECT_EQ(painter.IndexToDateDay(c.StartIndex), rtl::DayOfWeek(udtStartOfTheMonth(c.Date)));
        EXPECT_EQ(painter.GetIndex(), painter.DateToIndex(c.Date));
    }
}

TEST(TDateGridPainter, ColoursDefaultAndIgnoreUnknownIndexes) {
    TprmDateGridColors colors;
    EXPECT_EQ(colors.BKColor(), TColor(0xFFFFFF));
    EXPECT_EQ(colors.Info(), TColor(0xF4FFFF));
    EXPECT_EQ(colors.Button(), TColor(0xE1DCD7));
    EXPECT_EQ(colors.Border(), TColor(0xE1D5CB));
    EXPECT_EQ(colors.GetColor(10), clNone);
    EXPECT_EQ(colors.GetColor(-1), clNone);
    colors.SetColor(42, clRed);
    TprmDateGridColors copy;
    copy.SetColor(dgcEmpty, clRed);
    colors.Assign(copy);
    EXPECT_EQ(colors.Empty(), clRed);
}

// ---------------------------------------------------------------- grid

TEST_F(PrmCtrlsDate, TheGridKeepsItsFixedSize) {
    auto grid = rtl::New<TprmDateGrid>();
    grid->SetBounds(10, 20, 5, 5000);
    const Integer frame = 2 * grid->NCSize();
    EXPECT_EQ(grid->Width(), 276 + frame);
    EXPECT_EQ(grid->Height(), 184 + frame);
    EXPECT_EQ(grid->Left(), 10);
    grid->SetShowButtons(false);
    EXPECT_EQ(grid->Width(), 256 + frame);
}

TEST_F(PrmCtrlsDate, MetricsFollowTheUserScaleAndChangeScale) {
    TFrameheart* core = prmEngines::Core();
    const Integer saved = core->Scale();
    core->SetScale(150);
    TDateGridPainter scaled;
    core->SetScale(saved);
    EXPECT_EQ(scaled.ColWidth(), 39);
    EXPECT_EQ(scaled.RowHeight(), 35);
    EXPECT_EQ(scaled.WeekWidth(), 150);
    EXPECT_EQ(scaled.ButtonWidth(), 30);

    auto grid = rtl::New<TprmDateGrid>();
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
    grid->SetCurDate(Day(2026, 3, 15));
    EXPECT_EQ(changes, 1);
    // Cell 31 shows 1 April in silver: clicking it changes nothing.
    EXPECT_EQ(grid->IndexToDay(31), 0);
    grid->SetIndex(31);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 15)));
    EXPECT_EQ(changes, 1);
    const TRect cell = grid->Painter().CellRect(grid->ClientRect(), 31);
    grid->MouseDown(mbLeft, {ssLeft}, cell.Left + 3, cell.Top + 3);
    grid->MouseUp(mbLeft, {}, cell.Left + 3, cell.Top + 3);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 15)));
    grid->SetIndex(9);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 10)));

    // What is drawn: dark day numbers in the month, silver ones beside it.
    grid->SetAlwaysSelect(false);
    const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
    const TRect client = grid->ClientRect();
    EXPECT_LT(Darkest(image, InWindow(*grid, grid->Painter().CellRect(client, 20))), 0x60);
    const int outside = Darkest(image, InWindow(*grid, grid->Painter().CellRect(client, 33)));
    EXPECT_GE(outside, 0xA0);
    EXPECT_LT(outside, 0xF0);
}

TEST_F(PrmCtrlsDate, StartOfYearTwiceGoesBackAYearAndEndOfYearForward) {
    auto grid = rtl::New<TprmDateGrid>();
    grid->SetCurDate(Day(2025, 3, 15));
    grid->ButtonClicked(2);
    EXPECT_EQ(double(grid->InternalDate()), double(Day(2025, 1, 1)));
    grid->ButtonClicked(2);
    EXPECT_EQ(double(grid->InternalDate()), double(Day(2024, 1, 1)));
    grid->ButtonClicked(3);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2024, 12, 31)));
    grid->ButtonClicked(3);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2025, 12, 31)));
    grid->ButtonClicked(0);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2025, 11, 30)));
    grid->ButtonClicked(8);
    grid->ButtonClicked(-1);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2025, 11, 30)));
}

TEST_F(PrmCtrlsDate, CancelRestoresTheDateBeforeThePress) {
    auto grid = rtl::New<TprmDateGrid>();
    int cancels = 0;
    grid->OnCancel = [&] { ++cancels; };
    grid->SetCurDate(Day(2026, 3, 10));
    const TRect client = grid->ClientRect();
    const TRect cell = grid->Painter().CellRect(client, 19); // 20 March
    grid->MouseDown(mbLeft, {ssLeft}, cell.Left + 4, cell.Top + 4);
    grid->MouseUp(mbLeft, {}, cell.Left + 4, cell.Top + 4);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 20)));
    const TRect cancel = grid->Painter().RowRect(grid->GetButtonsRect(), 6);
    grid->MouseDown(mbLeft, {ssLeft}, cancel.Left + 4, cancel.Top + 4);
    EXPECT_EQ(grid->Button(), 6);
    grid->MouseUp(mbLeft, {}, cancel.Left + 4, cancel.Top + 4);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 10)));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(grid->Button(), -1);
}

TEST_F(PrmCtrlsDate, HijriCurrentDrivesMonthsAndYearButtons) {
    TCalendars calendars("Hejri", "Gregorian");
    TUniviersalDateSystem* hejri = UniDate().Find("Hejri");
    ASSERT_NE(hejri, nullptr);
    auto grid = rtl::New<TprmDateGrid>();
    const TDateTime ramadan15 = hejri->EncodeDate(1445, 9, 15);
    grid->SetCurDate(ramadan15);
    EXPECT_EQ(double(grid->Painter().StartDate()), double(hejri->EncodeDate(1445, 9, 1)));
    EXPECT_EQ(grid->Painter().MaxDays(), hejri->DaysInMonth(1445, 9));
    EXPECT_EQ(grid->Painter().IndexToDay(grid->Index()), 15);
    EXPECT_EQ(udtMonthName(udtMonthOf(grid->InternalDate())), hejri->MonthName(9));
    // The information row shows the Gregorian day as the corresponding date.
    EXPECT_NE(grid->Painter().InfoText().find(rtl::FormatDateTime("yyyy-mm-dd", ramadan15)), std::string::npos);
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
    EXPECT_EQ(grid->Painter().CellRect(client, 0).Right, grid->GetDaysRect().Right);
    const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
    const TRect c = grid->ClientRectInWindow();
    // $E1DCD7 is the button column (R D7, G DC, B E1), $EFEFEF the weekdays.
    EXPECT_EQ(image.pixel(c.Left + 2, c.Top + 2), qRgb(0xD7, 0xDC, 0xE1));
    EXPECT_EQ(image.pixel(c.Right - 3, c.Top + 3 * 23 + 2), qRgb(0xEF, 0xEF, 0xEF));

    // Left moves a week forward right to left.
    Word left = 0x25;
    grid->KeyDown(left, {});
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 22)));
    EXPECT_EQ(left, 0);
}

struct TGridKeyCase {
    Word Key;
    TShiftState Shift;
    TDateTime To;
    bool Consumed;
};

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
        grid->SetCurDate(Day(2026, 3, 15));
        Word key = c.Key;
        grid->KeyDown(key, c.Shift);
        EXPECT_EQ(double(grid->CurDate()), double(c.To));
        EXPECT_EQ(key == 0, c.Consumed);
    }
    grid->SetCurDate(Day(2026, 3, 15));
    EXPECT_TRUE(grid->DoMouseWheel({}, -120, 0, 0));
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 16)));
    grid->DoMouseWheel({}, 120, 0, 0);
    EXPECT_EQ(double(grid->CurDate()), double(Day(2026, 3, 15)));
}

// ---------------------------------------------------------------- date edit

TEST_F(PrmCtrlsDate, AnEmptyEditGivesTheRangeEnds) {
    TprmDateEdit edit;
    EXPECT_EQ(double(edit.AsDate()), 0);
    EXPECT_EQ(double(edit.AsFinalDate()), double(Day(3000, 12, 31)));
    const TDateTime endOfToday = rtl::Date() + (86399999.0 / 86400000.0);
    EXPECT_NEAR(edit.AsToDate().Value, endOfToday.Value, 1e-8);
    EXPECT_EQ(edit.AsTextDate(), "");
    EXPECT_EQ(edit.AsISODate(), "1899-12-30");
    edit.SetAsDate(Day(2024, 3, 5));
    EXPECT_EQ(edit.AsISODate(), "2024-03-05");
    EXPECT_EQ(double(edit.AsFinalDate()), double(Day(2024, 3, 5)));
    edit.SetAsDate(0);
    EXPECT_EQ(edit.Text(), "");
    edit.SetText("not a date at all");
    EXPECT_EQ(double(edit.AsDate()), 0);
}

TEST_F(PrmCtrlsDate, TypedDigitsGetTheSeparator) {
    TprmDateEdit edit;
    const auto type = [&](const char* Digit) {
        std::string text = Digit;
        edit.KeyPress(text);
        edit.SetText(edit.Text() + text);
        edit.SetSelStart(Integer(edit.Text().size()));
    };
    for (const char* d : {"3", "1", "0", "5"})
        type(d);
    EXPECT_EQ(edit.Text(), "31-05");
    std::string next = "2";
    edit.KeyPress(next);
    EXPECT_EQ(edit.Text(), "31-05-");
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
    EXPECT_EQ(edit.Text(), kvHelpers::udtDateToStr(Day(year, 5, 1), '/', ' ', false));
    EXPECT_NE(edit.Text().find('/'), std::string::npos);
}

TEST_F(PrmCtrlsDate, AHijriYearTypedUnderGregorianIsReadAsHijri) {
    TUniviersalDateSystem* hejri = UniDate().Find("Hejri");
    ASSERT_NE(hejri, nullptr);
    TprmDateEdit edit;
    edit.SetText("1-9-1445");
    edit.Correct();
    const TDateTime ramadan1 = hejri->EncodeDate(1445, 9, 1);
    EXPECT_EQ(double(edit.AsDate()), double(ramadan1));
    EXPECT_EQ(rtl::YearOf(edit.AsDate()), 2024);

    // Without a calendar named "Hejri" the Gregorian day stays.
    std::unique_ptr<TUniviersalDateSystem> taken = UniDate().Extract(hejri);
    edit.SetText("1-9-1445");
    edit.Correct();
    const TDateTime september = Day(1445, 9, 1);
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
    for (const auto& c : cases) {
        SCOPED_TRACE(rtl::DateToStr(c.From));
        edit.SetAsDate(c.From);
        Word key = VkHome;
        edit.KeyDown(key, {ssCtrl});
        EXPECT_EQ(key, 0);
        EXPECT_EQ(double(edit.AsDate()), double(c.To));
    }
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
    popup->ButtonClicked(1);
    EXPECT_EQ(edit.Text(), prmDateText::DateText(udtIncMonth(rtl::Date(), 1)));
    popup->ButtonClicked(6);
    EXPECT_EQ(edit.Text(), "");
    EXPECT_EQ(edit.PopupDate(), nullptr);
    EXPECT_FALSE(edit.DroppedDown());
    EXPECT_TRUE(prmPopups::IsKept(popup));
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
    const TRect cell = popup->Painter().CellRect(popup->ClientRect(), 24); // 25 March
    popup->MouseDown(mbLeft, {ssLeft}, cell.Left + 3, cell.Top + 3);
    popup->MouseUp(mbLeft, {}, cell.Left + 3, cell.Top + 3);
    EXPECT_EQ(double(edit.AsDate()), double(Day(2026, 3, 25)));
    EXPECT_FALSE(edit.DroppedDown());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(prmPopups::IsKept(popup));
}

TEST_F(PrmCtrlsDate, AnOpenCalendarTakesTheArrowsAndOutlivesItsEdit) {
    TPopupDateGrid* popup = nullptr;
    {
        TprmDateEdit edit;
        edit.SetVisible(true);
        edit.SetAsDate(Day(2026, 3, 10));
        edit.DropDown();
        popup = edit.PopupDate();
        ASSERT_NE(popup, nullptr);
        Word down = VkDown;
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
    popup->SetCurDate(Day(2026, 5, 1)); // no edit to write to any more
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(prmPopups::IsKept(popup));
}

TEST_F(PrmCtrlsDate, TheEditGathersItsDate) {
    TprmDateEdit edit;
    edit.SetName("DueDate");
    edit.SetAsDate(Day(2024, 2, 29));
    auto params = prmClasses::MakeParams();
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
        const QImage sheet = prmCtrlsPictures::Stack({grid->Grab(), edit.Grab(), edit.PopupDate()->Grab()});
        prmCtrlsPictures::Save(mode == bdRightToLeft ? "date-rtl" : "date-ltr", sheet);
        // The popup mirrors with its edit: the weekday column is on the right.
        EXPECT_EQ(edit.PopupDate()->GetWeekRect().Right == edit.PopupDate()->ClientRect().Right, mode == bdRightToLeft);
        edit.CloseUp(false);
        QCoreApplication::sendPostedEvents();
    }
}

TEST_F(PrmCtrlsDate, OnXThePopupLeavesTheFocusInTheEdit) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server (run by PrmCtrlsDate.PopupFocusUnderXvfb)";
    TprmDateEdit edit;
    edit.SetBounds(40, 40, 260, 23);
    edit.SetVisible(true);
    edit.Widget()->activateWindow();
    edit.SetFocus();
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return edit.Focused(); }));
    edit.DropDown();
    TPopupDateGrid* popup = edit.PopupDate();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return popup->GetHandle()->isVisible(); }));
    QApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(edit.Focused());
    EXPECT_EQ(QApplication::activeWindow(), edit.Widget()->window());
    edit.CloseUp(true);
    ASSERT_TRUE(prmCtrlsWindowSystem::WaitFor([&] { return !prmPopups::IsKept(popup); }));
    EXPECT_TRUE(edit.Focused());
}

TEST_F(PrmCtrlsDate, PopupFocusUnderXvfb) {
    prmCtrlsWindowSystem::ExpectPassesUnderXvfb("PrmCtrlsDate.OnXThePopupLeavesTheFocusInTheEdit");
}

} // namespace
