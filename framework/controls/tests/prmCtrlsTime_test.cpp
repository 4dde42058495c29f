/*
 * Checks how times are read from text, written back and edited: first the plain text functions,
 * then an edit that reads a time, the time edit, and the grid that serves as its drop-down picker.
 * The text tests pass a fixed current time, so whatever a text leaves out has a known value, and
 * they install their own AM and PM texts because the format settings belong to the whole process.
 * The widget tests get both the application and the designators from their fixture. A picker that
 * has been closed lives on until the posted events are delivered, so tests that open one flush
 * those events before they end.
 */
#include "framework/controls/prmCtrlsTime.h"
#include "framework/controls/tests/prmCtrlsPictures.h"
#include "framework/controls/tests/prmCtrlsTestCompleting.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkTimerClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The process's format settings with the given designators, restored after.
class TDesignators {
public:
    // FSaved is a full copy taken before anything changes, so instances can nest: an inner one
    // puts back the outer one's designators, as the picture test does with Arabic inside the
    // fixture's AM and PM. They must be destroyed in reverse order of creation, which scopes and
    // members give.
    TDesignators(const char* AM, const char* PM) : FSaved(rtl::FormatSettings()) {
        TFormatSettings s = FSaved;
        s.TimeSeparator = ":";
        s.TimeAMString = AM;
        s.TimePMString = PM;
        rtl::SetFormatSettings(s);
    }
    ~TDesignators() { rtl::SetFormatSettings(FSaved); }

private:
    TFormatSettings FSaved;
};

struct THms {
    Word H, M, S;
};

// Milliseconds are decoded but dropped, so comparisons are exact to the second and not finer.
THms Parts(TDateTime Value) {
    Word h = 0, m = 0, s = 0, ms = 0;
    rtl::DecodeTime(Value, h, m, s, ms);
    return {h, m, s};
}

// 09:41:27 on an ordinary day: what the texts leave out comes from here.
const TDateTime Now = rtl::EncodeDateTime(2025, 3, 14, 9, 41, 27, 500);

struct TTimeCase {
    const char* Text;
    Word H, M, S;
};

// Each row is read against 09:41:27. "PM 5" gives only an hour, so 41 and 27 come from there,
// while "5:07 PM" replaces the minute too and keeps second 27.
TEST(PrmTimeText, ReadsTwelveHourTexts) {
    const TTimeCase cases[] = {
        {"PM 5", 17, 41, 27},    // the designator first: the hour after noon, the rest from now
        {"5:07 PM", 17, 7, 27},  // the current second stays
        {"5:07 pm", 5, 7, 27},   // a lower-case p is no PM designator
        {"12:15", 12, 15, 27},   // 12 without a designator is noon
        {"12:15 AM", 0, 15, 27}, // midnight
        {"0:15 PM", 12, 15, 27}, // hour 0 after noon
        {"5 PM", 9, 41, 27},     // "PM" is taken as the time: nothing read
        {"13:05:09", 13, 5, 9},  // seconds when given
        {"\"5:30\" PM", 17, 30, 27},
    };
    // A plain TEST has no fixture to set the designators, so this object must exist before the
    // first text is parsed.
    TDesignators designators("AM", "PM");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const THms t = Parts(prmTimeText::StringToTime(c.Text, Now));
        EXPECT_EQ(t.H, c.H);
        EXPECT_EQ(t.M, c.M);
        EXPECT_EQ(t.S, c.S);
    }
    // An empty text is no error: it yields the current hour and minute.
    const THms empty = Parts(prmTimeText::StringToTime("", Now));
    EXPECT_EQ(empty.H, 9);
    EXPECT_EQ(empty.M, 41);
}

// Hours 0 and 12 both show as 12 and differ only in the designator. From 13 on 12 is subtracted,
// so 13:05 becomes "01:05 PM", with the hour padded to two digits.
TEST(PrmTimeText, WritesTheTwelveHourClock) {
    TDesignators designators("AM", "PM");
    EXPECT_EQ(prmTimeText::TimeToString(rtl::EncodeTime(0, 5, 0, 0)), "12:05 AM");
    EXPECT_EQ(prmTimeText::TimeToString(rtl::EncodeTime(12, 30, 0, 0)), "12:30 PM");
    EXPECT_EQ(prmTimeText::TimeToString(rtl::EncodeTime(13, 5, 0, 0)), "01:05 PM");
    EXPECT_EQ(prmTimeText::TimeToString(rtl::EncodeTime(17, 7, 0, 0)), "05:07 PM");
}

// These designators take more than one byte each in UTF-8, so reading, writing and correcting must
// all treat them as strings, not as single characters. The last check also has an Arabic word
// before the time, which must come through unchanged while 5 is padded to 05.
TEST(PrmTimeText, ReadsArabicDesignators) {
    TDesignators designators("ص", "م");
    const THms pm = Parts(prmTimeText::StringToTime("5:07 م", Now));
    EXPECT_EQ(pm.H, 17);
    EXPECT_EQ(pm.M, 7);
    const THms am = Parts(prmTimeText::StringToTime("12:15 ص", Now));
    EXPECT_EQ(am.H, 0);
    EXPECT_EQ(prmTimeText::TimeToString(rtl::EncodeTime(17, 7, 0, 0)), "05:07 م");
    EXPECT_EQ(prmTimeText::CorrectTimeStr("عند 5:30 م", Now), "عند 05:30 م");
}

// Text before the time is kept and the time is rewritten in the twelve-hour form. "5:30" has no
// designator and reads as morning, while 17:45 turns into 05:45 PM by itself. Hour 24, minute 60
// and an hour of eight digits must all raise the same conversion error, so a caller needs to catch
// one type only.
TEST(PrmTimeText, CorrectionKeepsThePrefixAndRefusesHour24) {
    TDesignators designators("AM", "PM");
    EXPECT_EQ(prmTimeText::CorrectTimeStr("at 5:30", Now), "at 05:30 AM");
    EXPECT_EQ(prmTimeText::CorrectTimeStr("17:45", Now), "05:45 PM");
    EXPECT_THROW(prmTimeText::CorrectTimeStr("24:10", Now), EConvertError);
    EXPECT_THROW(prmTimeText::CorrectTimeStr("10:60", Now), EConvertError);
    EXPECT_THROW(prmTimeText::CorrectTimeStr("99999999:00", Now), EConvertError);
}

// The designators are a member, so they are in place before SetUp runs and are restored after the
// test's own edits are gone.
class PrmCtrlsTime : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    TDesignators Designators{"AM", "PM"};
};

// Here 0 stands for no time: both an empty edit and the unreadable "25:00" return it without
// throwing. Midnight has the same value, so a caller can't tell the three apart by AsTime alone.
TEST_F(PrmCtrlsTime, TheFrameworkEditReadsAndWritesTimes) {
    TprmEdit edit;
    EXPECT_EQ(double(edit.AsTime()), 0);
    edit.SetAsTime(rtl::EncodeTime(17, 7, 0, 0));
    EXPECT_EQ(edit.Text(), "05:07 PM");
    const THms t = Parts(edit.AsTime());
    EXPECT_EQ(t.H, 17);
    EXPECT_EQ(t.M, 7);
    edit.SetText("25:00");
    EXPECT_EQ(double(edit.AsTime()), 0);
}

TEST_F(PrmCtrlsTime, TheTimeEditCorrectsAndEndsAnEmptyDay) {
    TprmTimeEdit edit;
    const TDateTime toTime = edit.GetAsToTime();
    // The end of the day is 23:59:59 and 99 milliseconds, not 999. The tolerance is in days, about
    // 0.09 microseconds, so a different millisecond would fail.
    EXPECT_NEAR(toTime.Value, rtl::EncodeTime(23, 59, 59, 99).Value, 1e-12);
    edit.Correct();
    // The text comes from the real clock, so only its length of eight characters can be checked.
    EXPECT_EQ(edit.Text().size(), std::string("05:07 PM").size()); // an empty edit takes the time of day
    edit.SetText("24:00");
    // Correct throws on a time it can't accept, where AsTime of the edit above quietly gives 0.
    EXPECT_THROW(edit.Correct(), EConvertError);
    edit.SetText("at 5:30");
    edit.Correct();
    EXPECT_EQ(edit.Text(), "at 05:30 AM");
    edit.SetText("5:30:45 PM");
    const THms whole = Parts(edit.Value());
    EXPECT_EQ(whole.H, 17);
    EXPECT_EQ(whole.M, 30);
    // The typed 45 seconds are dropped: the edit's value goes down to the minute.
    EXPECT_EQ(whole.S, 0);

    // The parameter is stored under the control's name, so the name has to be set before
    // gathering.
    edit.SetName("DeliveredAt");
    auto params = prmClasses::MakeParams();
    edit.GatherParams(params);
    const THms gathered = Parts(params->GetParam("DeliveredAt")->GetAsDateTime());
    EXPECT_EQ(gathered.H, 17);
    EXPECT_EQ(gathered.M, 30);
}

// vKeys typed one by one at the end of the edit's text, as the key handler gives them.
void TypeAtEnd(TprmTimeEdit& vEdit, const char* vKeys) {
    for (const char* key = vKeys; *key != 0; ++key) {
        std::string text(1, *key);
        // KeyPress takes the string by reference and may change it, so what is appended next is
        // the handler's result and not the raw key.
        vEdit.KeyPress(text);
        vEdit.SetText(vEdit.Text() + text);
        // Replacing the text says nothing about the caret, so it is put at the end for the next
        // key. Size counts bytes, which equals characters for the ASCII keys used here.
        vEdit.SetSelStart(Integer(vEdit.Text().size()));
    }
}

TEST_F(PrmCtrlsTime, TypingDigitsAddsTheSeparator) {
    TprmTimeEdit edit;
    TypeAtEnd(edit, "1230");
    EXPECT_EQ(edit.Text(), "12:30");
}

// The separator typed by hand takes the place of the one the edit would add:
// "08:00" typed reads 8 o'clock sharp, never 08::00 with the clock's minutes;
// further keys still get their separators.
TEST_F(PrmCtrlsTime, ATypedSeparatorIsTheOneDue) {
    struct TCase {
        const char* Keys;
        const char* Text;
        Word H, M;
    };
    // "0800" and "08:00" must end in the same text, with the colon added in one and typed in the
    // other. "9:05" shows that a separator is accepted after one digit and that the hour is not
    // padded while typing.
    const TCase cases[] = {
        {"08:00", "08:00", 8, 0}, {"0800", "08:00", 8, 0}, {"17:45", "17:45", 17, 45},
        {"9:05", "9:05", 9, 5},   {"00:00", "00:00", 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        // A new edit for each row keeps the text and caret of the previous one out of the result.
        TprmTimeEdit edit;
        TypeAtEnd(edit, c.Keys);
        EXPECT_EQ(edit.Text(), c.Text);
        const THms typed = Parts(edit.Value());
        EXPECT_EQ(typed.H, c.H);
        EXPECT_EQ(typed.M, c.M);
    }
}

TEST_F(PrmCtrlsTime, SteppingWrapsWithinTheDayAndShowsSegments) {
    auto grid = rtl::New<TprmTimeGrid>();
    grid->SetAsTime(rtl::EncodeTime(0, 30, 0, 0));
    // One hour down from 00:30 gives 23:30: the hour wraps and the minutes stay. The grid shows
    // this as "11:30 p", with a single letter for the half of the day.
    grid->TimeBtnClick(tbHourDown);
    const THms t = Parts(grid->AsTime());
    EXPECT_EQ(t.H, 23);
    EXPECT_EQ(t.M, 30);
    EXPECT_EQ(grid->TimeText(), "11:30 p");
    EXPECT_EQ(grid->Height(), 65 + 2 * grid->NCSize());
    EXPECT_EQ(grid->Width(), 110);

    grid->SetBounds(0, 0, 140, 10);
    // In this format each pixel reads back as opaque, so it can be compared directly with a qRgb
    // value.
    const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
    // The lit segments are dark red ($00008B is R 0x8B, G 0, B 0).
    int lit = 0;
    // The strip is measured from the client area, hence the client offset in the loops. Both
    // rectangles are read after SetBounds so that the scan covers the new size.
    const TRect strip = grid->SegmentsRect();
    const TRect client = grid->ClientRectInWindow();
    for (int y = client.Top + strip.Top; y < client.Top + strip.Bottom; ++y)
        for (int x = client.Left; x < client.Right; ++x)
            if (image.pixel(x, y) == qRgb(0x8B, 0, 0)) ++lit;
    // A lower bound proves that digits were painted without tying the test to their exact shape.
    EXPECT_GT(lit, 100);
}

TEST_F(PrmCtrlsTime, DoubleClickOnTheMinutesMovesToTheNextQuarter) {
    struct TCase {
        Word Minute;
        TMouseButton Button;
        Word H, M;
    };
    // The left button goes to the next quarter even from an exact one: 10:00 gives 10:15, and
    // 10:45 carries into 11:00. The right button goes back past the start of the current quarter,
    // from 10:07 to 9:59.
    const TCase cases[] = {{0, mbLeft, 10, 15}, {7, mbLeft, 10, 15}, {7, mbRight, 9, 59}, {45, mbLeft, 11, 0}};
    auto grid = rtl::New<TprmTimeGrid>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Minute);
        grid->SetAsTime(rtl::EncodeTime(10, c.Minute, 0, 0));
        const TRect minutes = grid->TimeZoneRect(tzMinutes);
        // ssDouble in the shift state is what makes this press a double click. The offset of 2
        // puts the point inside the minutes zone.
        grid->MouseDown(c.Button, TShiftState{ssDouble}, minutes.Left + 2, minutes.Top + 2);
        const THms t = Parts(grid->AsTime());
        EXPECT_EQ(t.H, c.H);
        EXPECT_EQ(t.M, c.M);
    }
}

TEST_F(PrmCtrlsTime, ZonesFollowTheKeysAndSkipSecondsWhenHidden) {
    auto grid = rtl::New<TprmTimeGrid>();
    // KeyDown takes the key by reference, so the codes need variables and can't be passed as
    // literals.
    Word right = 0x27, left = 0x25, up = 0x26;
    grid->KeyDown(right, {});
    EXPECT_EQ(grid->TimeZone(), tzMinutes);
    // With seconds hidden, right goes straight from the minutes to the AM/PM zone. Once they are
    // shown, left from there stops at the seconds.
    grid->KeyDown(right, {});
    EXPECT_EQ(grid->TimeZone(), tzAMPMz);
    grid->SetShowSeconds(true);
    grid->KeyDown(left, {});
    EXPECT_EQ(grid->TimeZone(), tzSeconds);
    grid->SetAsTime(rtl::EncodeTime(8, 0, 59, 0));
    // The seconds zone is still selected, so up adds one second to 08:00:59 and the carry gives
    // 08:01:00.
    grid->KeyDown(up, {});
    const THms t = Parts(grid->AsTime());
    EXPECT_EQ(t.M, 1);
    EXPECT_EQ(t.S, 0);
    EXPECT_EQ(grid->ButtonsCount(), 7);
}

TEST_F(PrmCtrlsTime, ThePopupWritesTheEditAndIsFreedByItsReleaseMessage) {
    TprmTimeEdit edit;
    edit.SetVisible(true);
    edit.SetText("10:00 AM");
    edit.DropDown();
    TPopupTimeGrid* popup = edit.PopupTime();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(edit.DroppedDown());
    // A click in the picker reaches the edit at once, before any closing, so CloseUp(false) has
    // nothing to add and must not undo it.
    popup->TimeBtnClick(tbHourUp);
    EXPECT_EQ(edit.Text(), "11:00 AM");
    edit.CloseUp(false);
    EXPECT_EQ(edit.Text(), "11:00 AM");
    EXPECT_EQ(edit.PopupTime(), nullptr);
    // CloseUp clears the edit's pointer, but the object stays registered until its posted release
    // message arrives. After that the local pointer serves only as an address to look up and must
    // not be dereferenced.
    EXPECT_TRUE(prmPopups::IsKept(popup));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(prmPopups::IsKept(popup));
}

using TCompletingTimeEdit = prmCtrlsTest::TCompletingEdit<TprmTimeEdit>;

// Enter and a paste hand the trimmed text to OnComplete and leave it as
// typed; F4 browses; leaving corrects the text, completing only a bare "*"
// or "-" first.
TEST_F(PrmCtrlsTime, TheTimeEditCompletesAndBrowsesAsACompletingEdit) {
    using namespace prmCtrlsTest;
    struct TCase {
        TCompleteWay Way;
        const char* Typed;
        const char* Text;
        std::vector<std::string> Completed;
        int Browses;
    };
    // Enter completes with "5:07 PM" while the edit keeps its outer spaces. On leaving, "5:07 pm"
    // becomes 05:07 AM, because the lower-case designator is not recognised and the hour alone
    // reads as morning.
    const TCase cases[] = {
        {wayEnter, " 5:07 PM ", " 5:07 PM ", {"5:07 PM"}, 0},
        {wayPaste, "5:07 PM", "5:07 PM", {"5:07 PM"}, 0},
        {wayF4, "5:07 PM", "5:07 PM", {}, 1},
        {wayExit, "5:07 pm", "05:07 AM", {}, 0},
        {wayExit, "at 17:30", "at 05:30 PM", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Way) + " " + c.Typed);
        TCompletingTimeEdit edit;
        EXPECT_FALSE(edit.AutoComplete());
        prmCtrlsTest::CompleteBy(edit, c.Way, c.Typed);
        EXPECT_EQ(edit.Text(), c.Text);
        EXPECT_EQ(edit.Completed, c.Completed);
        EXPECT_EQ(edit.Browses, c.Browses);
    }
}

// Typing while the picker is open restarts the drop-down refresh; closing
// applies a pending one.
TEST_F(PrmCtrlsTime, TypingRestartsTheOpenPickersRefresh) {
    // Declared before the edit, so it outlives the edit that holds its address. Time moves only
    // through Advance, which spares the test a real wait.
    TManualTimerClock clock;
    TprmTimeEdit edit;
    edit.SetClock(&clock);
    edit.SetVisible(true);
    prmCtrlsTest::TypeText(edit, "1");
    // With the picker closed there is nothing to refresh, so typing starts no timer.
    EXPECT_FALSE(edit.InDroopyTimer());
    edit.SetText("10:00 AM");
    edit.DropDown();
    ASSERT_NE(edit.PopupTime(), nullptr);
    prmCtrlsTest::TypeText(edit, "5");
    EXPECT_TRUE(edit.InDroopyTimer());
    clock.Advance(DroopyTimerDelay);
    EXPECT_FALSE(edit.InDroopyTimer());
    EXPECT_TRUE(edit.DroppedDown());
    prmCtrlsTest::TypeText(edit, "5");
    // The key just typed left a refresh pending, and closing must not leave the timer running for
    // a picker that is gone.
    edit.CloseUp(true);
    EXPECT_FALSE(edit.InDroopyTimer());
    QCoreApplication::sendPostedEvents();
}

TEST_F(PrmCtrlsTime, AFormGathersTheTimeWithTextAndCaption) {
    TprmTimeEdit edit;
    edit.SetName("DeliveredAt");
    edit.SetLabelText("وقت التسليم");
    edit.SetAsTime(rtl::EncodeTime(17, 30, 0, 0));
    // The helper frees its form before returning, so the checks below read values that the shared
    // parameters hold by themselves.
    const std::shared_ptr<IMiscParams> params = prmCtrlsTest::GatheredOnAForm(edit);
    ASSERT_NE(params->ItemOfName("DeliveredAt"), nullptr);
    const THms gathered = Parts(params->GetParam("DeliveredAt")->GetAsDateTime());
    EXPECT_EQ(gathered.H, 17);
    EXPECT_EQ(gathered.M, 30);
    EXPECT_EQ(params->GetParam("DeliveredAt_Text")->GetAsString(), "05:30 PM");
    EXPECT_EQ(params->GetParam("DeliveredAt_Caption")->GetAsString(), "وقت التسليم");
}

TEST_F(PrmCtrlsTime, PicturesInBothDirections) {
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode);
        // Built inside the loop, over the fixture's AM and PM, so both directions show Arabic
        // designators.
        TDesignators arabic("ص", "م");
        TprmTimeEdit edit;
        edit.SetBiDiMode(mode);
        edit.SetBounds(0, 0, 260, 23);
        edit.SetLabelText(mode == bdRightToLeft ? "وقت التسليم" : "Delivery time");
        edit.SetVisible(true);
        edit.SetAsTime(rtl::EncodeTime(23, 30, 0, 0));
        edit.DropDown();
        ASSERT_NE(edit.PopupTime(), nullptr);
        // The picker takes the edit's client width but never less than 110, its own default width.
        EXPECT_EQ(edit.PopupTime()->Width(), std::max<Integer>(edit.ClientWidth(), 110));
        const QImage sheet = prmCtrlsPictures::Stack({edit.Grab(), edit.PopupTime()->Grab()});
        prmCtrlsPictures::Save(mode == bdRightToLeft ? "time-rtl" : "time-ltr", sheet);
        kvtest::ExpectLaidOut(*edit.Widget(), mode == bdRightToLeft);
        kvtest::ExpectShownText(kvtest::ShownEditText(*edit.Widget()), "the time edit");
        edit.CloseUp(true);
        // Delivers the release of this pass's picker before the next direction opens another.
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace
