/*
 * Checks how prmEditText turns text into amounts, whole numbers and dates and back, and then how
 * TprmEdit lays out, paints and reacts to keys, mouse, focus and its drop-down. The edit tests use
 * recorders in place of the edit's partners: TProbeDroopy as the drop-down, TRecordingHost as the
 * surrounding grid, and a manual clock in place of real time. An action on the edit is followed by
 * a look at what the recorders logged, often including the order. Desktop, sound backend and sound
 * alias are shared by the whole process, so the tests that replace them put them back at the end.
 */
#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkSound.h"
#include "platform/toolkit/tkSoundAlias.h"

#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// ---------------------------------------------------------------- readers

struct TCurrencyCase {
    const char* Text;
    double Currency;
    // Debit is the amount when it is positive, credit the negated amount when it is negative, and
    // the other side is zero. "-100" reads as debit 0 and credit 100.
    double Debit;
    double Credit;
};

TEST(PrmEditText, ReadsMoneyFromTextAndExpressions) {
    // A text may be an expression: "12*3+4" reads as 40. Currency keeps four decimals, so
    // "1.23456" rounds to 1.2346. Empty text and text that cannot be read both give zero and no
    // error.
    const TCurrencyCase cases[] = {
        {"", 0, 0, 0},        {"12*3+4", 40, 40, 0},          {"-100", -100, 0, 100},
        {"100", 100, 100, 0}, {"1.23456", 1.2346, 1.2346, 0}, {"abc", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_DOUBLE_EQ(prmEditText::ReadCurrency(c.Text).ToDouble(), c.Currency);
        EXPECT_DOUBLE_EQ(prmEditText::ReadDebit(c.Text).ToDouble(), c.Debit);
        EXPECT_DOUBLE_EQ(prmEditText::ReadCredit(c.Text).ToDouble(), c.Credit);
    }
    EXPECT_DOUBLE_EQ(prmEditText::ReadDouble("12*3+4"), 40);
    EXPECT_DOUBLE_EQ(prmEditText::ReadDouble(""), 0);
}

struct TNumberCase {
    const char* Text;
    // Filled when the text ends in a single percent sign. "15" without the sign has no rate, and
    // "15%%" is not read at all.
    double Rate;
    // The whole-number readers refuse a percent sign and trailing letters, giving 0. A value too
    // large for 32 bits also gives 0 and does not wrap: 3000000000 is above 2147483647.
    Integer AsInteger;
    Int64 AsInt64;
};

TEST(PrmEditText, ReadsRatesAndWholeNumbers) {
    const TNumberCase cases[] = {
        {"", 0, 0, 0},
        {"15%", 15, 0, 0},
        {"15", 0, 15, 15},
        {"15%%", 0, 0, 0},
        {"-2.5%", -2.5, 0, 0},
        // Beyond 32 bits: the 64-bit reader keeps the whole value.
        {"3000000000", 0, 0, 3000000000LL},
        {"-9223372036854775808", 0, 0, INT64_MIN},
        {"12a", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_DOUBLE_EQ(prmEditText::ReadRate(c.Text), c.Rate);
        EXPECT_EQ(prmEditText::ReadInteger(c.Text), c.AsInteger);
        EXPECT_EQ(prmEditText::ReadInt64(c.Text), c.AsInt64);
    }
}

TEST(PrmEditText, WritesFrameworkNumbersWithParenthesesAndEmptyZero) {
    struct TCase {
        double Value;
        // An empty format selects the framework's own: thousands separators, parentheses for a
        // negative, and an empty text for zero.
        const char* Format;
        const char* Text;
    };
    const TCase cases[] = {
        {-1234.5, "", "(1,234.5)"},
        {0, "", ""},
        {1234567.125, "", "1,234,567.125"},
        {2.5, "0.00", "2.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(prmEditText::WriteDouble(c.Value, c.Format), c.Text);
    }
    // Currency is written plainly, with a minus sign and no parentheses, unlike the doubles above.
    EXPECT_EQ(prmEditText::WriteCurrency(Currency(-12.5)), "-12.5");
}

TEST(PrmEditText, ANegativeInParenthesesReadsWithItsSign) {
    struct TCase {
        const char* Text;
        // Comparing the raw integer checks each digit without going through a double: -1234.5 is
        // -12345000 ten-thousandths.
        Int64 CurrencyRaw; // ten-thousandths
        double Double;
        double Credit;
    };
    // Parentheses around a single number mean a negative, so " (50) " is -50. With an operator
    // inside they only group, so "(2+3)" is 5 and has no credit.
    const TCase cases[] = {
        {"(1,234.5)", -12345000, -1234.5, 1234.5},
        {" (50) ", -500000, -50, 50},
        {"(99,999,999,999,999.9999)", -999999999999999999LL, -99999999999999.9999, 99999999999999.9999},
        {"1,234,567,890,123.4567", 12345678901234567LL, 1234567890123.4567, 0},
        {"(2+3)", 50000, 5, 0}, // an expression in brackets stays an expression
        {"-(5)", -50000, -5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(prmEditText::ReadCurrency(c.Text).Raw(), c.CurrencyRaw);
        // A double cannot carry these digits: near 1e14 neighbouring values lie 1/64 apart, so
        // 99999999999999.9999 becomes 1e14. The expected literal rounds in the same way, and the
        // raw check above is the exact one.
        EXPECT_DOUBLE_EQ(prmEditText::ReadDouble(c.Text), c.Double);
        EXPECT_DOUBLE_EQ(prmEditText::ReadCredit(c.Text).ToDouble(), c.Credit);
    }
}

TEST(PrmEditText, PlainAmountsAreReadAndWrittenDigitForDigit) {
    struct TCase {
        const char* Text;
        const char* Decimal; // nullptr: no plain amount
        const char* Shown;   // in the framework number format
    };
    // PlainDecimal drops blanks, separators and needless zeros and turns parentheses into a minus,
    // but keeps the digits: " 007.50 " becomes "7.5". Showing rounds to 16 decimals, so seventeen
    // nines after the point carry over into "(1)".
    const TCase cases[] = {
        {"1234567890123.4567", "1234567890123.4567", "1,234,567,890,123.4567"},
        {"-99999999999999.9999", "-99999999999999.9999", "(99,999,999,999,999.9999)"},
        {"(99,999,999,999,999.9999)", "-99999999999999.9999", "(99,999,999,999,999.9999)"},
        {"922337203685477.5807", "922337203685477.5807", "922,337,203,685,477.5807"},
        {"123456789012345678901234.5", "123456789012345678901234.5", "123,456,789,012,345,678,901,234.5"},
        {" 007.50 ", "7.5", "7.5"},
        {"-0.000", "0", ""},
        {".25", "0.25", "0.25"},
        {"0.12345678901234567", "0.12345678901234567", "0.1234567890123457"},
        {"-0.99999999999999999", "-0.99999999999999999", "(1)"},
        {"12*3", nullptr, nullptr},
        {"1E3", nullptr, nullptr},
        {"1.2.3", nullptr, nullptr},
        {"(2+3)", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"-", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::optional<std::string> decimal = prmEditText::PlainDecimal(c.Text);
        // Expressions, exponents, a second point, an empty text and a lone sign are no plain
        // amounts. The reader then returns no value, which is distinct from zero.
        if (!c.Decimal) {
            // The streamed value is evaluated just when the expectation fails, which is when there
            // is a value to dereference.
            EXPECT_FALSE(decimal) << *decimal;
            continue;
        }
        ASSERT_TRUE(decimal);
        EXPECT_EQ(*decimal, c.Decimal);
        EXPECT_EQ(prmEditText::WriteDecimal(*decimal, ""), c.Shown);
    }
    // Where a double holds the value, the exact writer shows what the
    // double's does.
    for (const double value : {-1234.5, 0.0, 1234567.125, 0.5, -0.25, 1000000.0, 999.999, 12345678.9})
        EXPECT_EQ(prmEditText::WriteDecimal(prmEditText::DoubleDecimal(value), ""), prmEditText::WriteDouble(value, ""))
            << value;
    // The sum is really 0.30000000000000004 as a double, so the text is cut to fewer digits than a
    // double can show. The next two lines check that large and small values are written without an
    // exponent.
    EXPECT_EQ(prmEditText::DoubleDecimal(0.1 + 0.2), "0.3");
    EXPECT_EQ(prmEditText::DoubleDecimal(-1e20), "-100000000000000000000");
    EXPECT_EQ(prmEditText::DoubleDecimal(1.5e-7), "0.00000015");
    // The part after the semicolon formats negatives. Two decimals round .4567 up to .46.
    EXPECT_EQ(prmEditText::WriteDecimal("1234567890123.4567", "#,##0.00;(#,##0.00)"), "1,234,567,890,123.46");
    EXPECT_EQ(prmEditText::WriteDecimal("-1234.5", "#,##0.00;(#,##0.00)"), "(1,234.50)");

    Currency amount;
    EXPECT_TRUE(prmEditText::ExactCurrency("-99999999999999.9999", amount));
    EXPECT_EQ(amount.Raw(), -999999999999999999LL);
    // The range is not symmetric: the lowest value ends in .5808, the highest in .5807. The same
    // digits without the minus are therefore refused below.
    EXPECT_TRUE(prmEditText::ExactCurrency("-922337203685477.5808", amount));
    EXPECT_EQ(amount, Currency::MinValue());
    EXPECT_FALSE(prmEditText::ExactCurrency("922337203685477.5808", amount)) << "past the range";
    // ReadCurrency rounds a fifth decimal. ExactCurrency returns false, so a caller can tell that
    // the text would not be kept as typed.
    EXPECT_FALSE(prmEditText::ExactCurrency("0.12345", amount)) << "five decimals would round";
}

TEST(PrmEditText, ReadsDatesAfterAWeekdayAndEmptyAsNullOrNow) {
    // A TDateTime counts days, with the time as the fraction, so adding 0.5 makes it noon. The
    // second check below thus also shows that the time of day survives.
    const TDateTime now = rtl::EncodeDate(2026, 12, 19) + 0.5;
    EXPECT_EQ(double(prmEditText::ReadDate("", true, now)), 0);
    EXPECT_EQ(double(prmEditText::ReadDate("", false, now)), double(now));
    const double day = rtl::EncodeDate(2024, 3, 5);
    // The day comes before the month: this is 5 March. A leading weekday, Arabic or English, is
    // skipped.
    EXPECT_EQ(double(prmEditText::ReadDate("05/03/2024", true, now)), day);
    EXPECT_EQ(double(prmEditText::ReadDate("الثلاثاء 05/03/2024", true, now)), day);
    EXPECT_EQ(double(prmEditText::ReadDate("Tuesday 05/03/2024", true, now)), day);
    EXPECT_EQ(prmEditText::WriteDate(day), "05/03/2024");
    EXPECT_EQ(prmEditText::WriteDate(0), "");
    // A text that holds no date reads as 0, the same as an empty one when null is allowed.
    EXPECT_EQ(double(prmEditText::ReadDate("no date", true, now)), 0);
}

// ---------------------------------------------------------------- the edit

class PrmCtrlsEdit : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
};

// A drop-down that records what the edit asks of it.
class TProbeDroopy : public IDroopyControl {
public:
    void DropperKeyDown(Word& /*Key*/, TShiftState /*Shift*/) override {}
    bool DropperMouseWheel(Integer /*WheelDelta*/, TShiftState /*Shift*/, TPoint /*MousePos*/) override { return true; }
    bool IsDropped(const TControl* /*Control*/) override { return false; }
    // Logs the accept flag apart from Release, so a test can tell a drop-down that was closed from
    // one that was just let go.
    void CloseUp(bool Accept) override { CloseUps.push_back(Accept); }
    void Release() override { ++Releases; }
    void DropperChanged() override {}
    QWidget* GetHandle() const override { return nullptr; }
    TSize GetSize() const override { return Size; }

    std::vector<bool> CloseUps;
    int Releases = 0;
    // Reported as if the user had resized the drop-down: wider than the default of 300 but lower
    // than the minimum height, so both rules of the reopening size can be seen.
    TSize Size{500, 100};
};

class TDropEdit : public TprmEdit {
public:
    TDropEdit() { SetButtonStyle(ebsArrow); }
    // The probe goes first: the edit must not reach it afterwards.
    ~TDropEdit() override { SetDroopyControl(nullptr); }
    TProbeDroopy Droopy;
    int DropDowns = 0;

protected:
    // Hands the probe to the edit as its open drop-down. Any later CloseUp or Release by the edit
    // then lands in the probe's log.
    void DoDropDown() override {
        TprmEdit::DoDropDown();
        ++DropDowns;
        SetDroopyControl(&Droopy);
    }
};

class TRecordingHost : public IInplacer {
public:
    // Keeps the moves in the order they arrive. Tests compare the whole list, so an extra or
    // missing move fails too.
    void InplaceMove(TInplaceMove Move) override { Moves.push_back(Move); }
    std::vector<TInplaceMove> Moves;
};

using namespace prmCtrlsTest;

TEST_F(PrmCtrlsEdit, LabelAndButtonSwapSidesInRightToLeft) {
    TprmEdit edit;
    edit.SetButtonStyle(ebsEllipsis);
    edit.SetLabelText("الاسم");
    edit.SetBounds(0, 0, 210, 23);

    // The frame takes 2 pixels on each side, the label 95 and the button 16. Of the 210 pixels, 97
    // to 192 are left for the text, so x = 120 is client area and x = 200 hits the button.
    EXPECT_EQ(edit.NCInsets(), (TRect{2 + 95, 2, 2 + 16, 2}));
    EXPECT_EQ(edit.LabelRect().Left, 2);
    EXPECT_EQ(edit.GetButtonRect().Right, 209);
    EXPECT_EQ(edit.NCHitTest(200, 11), EditButtonHitCode);
    EXPECT_EQ(edit.NCHitTest(120, 11), HTCLIENT);

    // The same widths change sides. The text now runs from 18 to 113, so x = 8 falls on the button
    // and x = 200 on the label, which answers as border.
    edit.SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(edit.NCInsets(), (TRect{2 + 16, 2, 2 + 95, 2}));
    EXPECT_EQ(edit.LabelRect().Right, 208);
    EXPECT_EQ(edit.GetButtonRect().Left, 1);
    EXPECT_EQ(edit.NCHitTest(8, 11), EditButtonHitCode);
    EXPECT_EQ(edit.NCHitTest(200, 11), HTBORDER);
    EXPECT_TRUE(edit.LineEdit()->alignment() & Qt::AlignRight);
    // The inner line edit keeps its text clear of button and label by margins equal to the insets
    // plus 2 pixels. They have to follow when the sides swap.
    EXPECT_EQ(edit.LineEdit()->textMargins().left(), 18 + 2);
    EXPECT_EQ(edit.LineEdit()->textMargins().right(), 97 + 2);
}

TEST_F(PrmCtrlsEdit, TheLabelIsPaintedOnItsSideInBothDirections) {
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode == bdLeftToRight ? "left to right" : "right to left");
        TprmEdit edit;
        edit.SetBiDiMode(mode);
        edit.SetButtonStyle(ebsArrow);
        edit.SetLabelText("الاسم");
        edit.SetText("نص عربي");
        const QImage image = edit.Widget()->grab().toImage();
        image.save(QString::fromStdString(::testing::TempDir() + "prmEdit_" + (mode == bdLeftToRight ? "ltr" : "rtl") +
                                          ".png"));
        kvtest::ExpectNotBlank(image);
        kvtest::ExpectLaidOut(*edit.Widget(), mode == bdRightToLeft);
        EXPECT_EQ(kvtest::ShownEditText(*edit.Widget()).toStdString(), "نص عربي") << "the edit shows its text";
        const TRect label = edit.LabelRect();
        const QColor labelColor(0xF1, 0xF5, 0xF9);
        // Right is exclusive, so Right - 4 is the mirror of Left + 3: both lie three pixels in
        // from the label's outermost pixel.
        const int onLabel = mode == bdLeftToRight ? label.Left + 3 : label.Right - 4;
        // Twenty pixels beyond the label's inner edge, where the label's colour must have ended.
        const int offLabel = mode == bdLeftToRight ? label.Right + 20 : label.Left - 20;
        EXPECT_EQ(image.pixelColor(onLabel, 3), labelColor);
        EXPECT_NE(image.pixelColor(offLabel, 3), labelColor);
    }
}

TEST_F(PrmCtrlsEdit, TheLabelNeverShowsItsAccessKeyMark) {
    // The label is drawn by the edit itself: a caption with an access-key mark
    // paints exactly as the same caption without one ("&&" is a plain "&").
    struct TCase {
        const char *Marked, *Plain;
        TBiDiMode Mode;
    } cases[] = {
        {"&بحث", "بحث", bdRightToLeft},
        {"&Name", "Name", bdLeftToRight},
        {"Save && &close", "Save && close", bdLeftToRight},
    };
    // Builds a new edit for each picture with the same bounds and label width, so two pictures can
    // differ only by the caption.
    const auto picture = [](const char* vLabel, TBiDiMode vMode) {
        TprmEdit edit;
        edit.SetBiDiMode(vMode);
        edit.SetBounds(0, 0, 260, 24);
        edit.SetLabelWidth(120);
        edit.SetLabelText(vLabel);
        return edit.Widget()->grab().toImage();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Marked);
        const QImage marked = picture(c.Marked, c.Mode);
        marked.save(QString::fromStdString(::testing::TempDir() + "prmEdit_accesskey.png"));
        EXPECT_EQ(marked, picture(c.Plain, c.Mode));
        // Guards the comparison above, which would also hold if neither caption were drawn.
        EXPECT_NE(marked, picture("", c.Mode)); // the label is painted at all
    }
}

TEST_F(PrmCtrlsEdit, HitChangeFiresOnce360MsAfterTheLastKey) {
    // Declared before the edit so that it is destroyed after it, as the edit holds a pointer to
    // the clock.
    TManualTimerClock clock;
    TprmEdit edit;
    edit.SetClock(&clock);
    int hits = 0;
    edit.OnHitChange = [&] { ++hits; };

    // Typing at 0 ms and again at 300 ms restarts the delay. Without the restart the hit would
    // come at 360 ms, inside the next advance. It comes at 660 ms, which is 359 + 1 after the last
    // key.
    TypeText(edit, "ab");
    clock.Advance(300);
    TypeText(edit, "c");
    clock.Advance(359);
    EXPECT_EQ(hits, 0);
    clock.Advance(1);
    EXPECT_EQ(hits, 1);
    // The timer runs once for each pause in typing and does not repeat.
    clock.Advance(5000);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(edit.Text(), "abc");
}

TEST_F(PrmCtrlsEdit, AChangeLockedFormStartsNoHitChange) {
    TManualTimerClock clock;
    auto* form = TprmForm::CreateAs<TprmForm>();
    {
        // This inner block ends the edit's life before the form is freed below. The clock,
        // declared outside, outlives both.
        TprmEdit edit;
        edit.SetClock(&clock);
        edit.SetParent(form);
        int hits = 0;
        edit.OnHitChange = [&] { ++hits; };
        // While the lock is held a change of text starts no timer at all. It is not made up for
        // after unlocking either: the count further down is 1, from the second text alone.
        ASSERT_TRUE(form->LockChange());
        edit.SetText("loaded");
        clock.Advance(1000);
        EXPECT_EQ(hits, 0);
        form->UnLockChange();
        edit.SetText("typed");
        clock.Advance(360);
        EXPECT_EQ(hits, 1);
        // Takes the edit off the form before it goes out of scope, as it is a local that the form
        // must not keep.
        edit.SetParent(nullptr);
    }
    Application()->FreeForm(form);
}

TEST_F(PrmCtrlsEdit, AutoDropDownOpensOnTheSecondLetter) {
    TDropEdit edit;
    edit.SetAutoDropDown(true);
    edit.Widget()->show();
    // One letter is not enough to open the list, the second is. The third finds it open already,
    // so DropDowns stays at 1.
    TypeText(edit, "a");
    EXPECT_EQ(edit.DropDowns, 0);
    EXPECT_FALSE(edit.DroppedDown());
    TypeText(edit, "b");
    EXPECT_EQ(edit.DropDowns, 1);
    EXPECT_TRUE(edit.DroppedDown());
    TypeText(edit, "c");
    EXPECT_EQ(edit.DropDowns, 1);
}

TEST_F(PrmCtrlsEdit, ArrowClickClosesAnOpenDropDownWithAccept) {
    TDropEdit edit;
    TRecordingHost host;
    edit.SetInplacer(&host);
    edit.Widget()->show();
    const TPoint arrow = CenterOf(edit.GetButtonRect());

    ClickAt(edit, arrow);
    ASSERT_TRUE(edit.DroppedDown());
    // The arrow stays pressed for as long as the drop-down is open, not just while the mouse
    // button is held.
    EXPECT_TRUE(edit.ButtonDown());
    ClickAt(edit, arrow);
    EXPECT_FALSE(edit.DroppedDown());
    EXPECT_FALSE(edit.ButtonDown());
    // The second click counts as a choice and not as a cancel. The edit asks the drop-down to
    // close and also releases it once.
    EXPECT_EQ(edit.Droopy.CloseUps, std::vector<bool>{true});
    EXPECT_EQ(edit.Droopy.Releases, 1);
    // One log for both clicks: the host hears of the opening and the edit first and of the accept
    // last.
    EXPECT_EQ(host.Moves, (std::vector<TInplaceMove>{imovPulled, imovEdit, imovAccept}));
}

TEST_F(PrmCtrlsEdit, AResizedDropDownReopensWideButAtLeastTheMinimumHeight) {
    TDropEdit edit;
    edit.Widget()->show();
    EXPECT_EQ(edit.DroopyWidth(), 300);
    edit.DropDown();
    // Closing stores the size the drop-down reports. The width of 500 is kept, while the height of
    // 100 is raised to the minimum.
    edit.CloseUp(true);
    EXPECT_EQ(edit.DroopyWidth(), 500);
    // The minimum is 160 at 96 PPI, scaled with 48 added for rounding. At 120 PPI this is (19200 +
    // 48) / 96 = 200 in whole numbers.
    EXPECT_EQ(edit.DroopyHeight(), (160 * edit.CurrentPPI() + 48) / 96);
    edit.Droopy.Size = {320, 240};
    edit.DropDown();
    // A cancelled close stores the size as well, and 240 is used as it stands because it is above
    // the minimum.
    edit.CloseUp(false);
    EXPECT_EQ(edit.DroopyHeight(), 240);
    EXPECT_EQ(edit.Droopy.CloseUps, (std::vector<bool>{true, false}));
}

TEST_F(PrmCtrlsEdit, ShiftEnterInAGridAcceptsUnlessTheInplaceLockIsHeld) {
    TprmEdit edit;
    TRecordingHost host;
    edit.SetInplacer(&host);
    PressKey(edit, Qt::Key_Return, Qt::ShiftModifier, "\r");
    EXPECT_EQ(host.Moves, std::vector<TInplaceMove>{imovAccept});

    host.Moves.clear();
    // The lock is counted: two holds and one release leave it held, so neither Shift+Enter nor Up
    // reaches the host.
    edit.SetLockInplace(true);
    edit.SetLockInplace(true);
    edit.SetLockInplace(false);
    PressKey(edit, Qt::Key_Return, Qt::ShiftModifier, "\r");
    PressKey(edit, Qt::Key_Up);
    EXPECT_TRUE(host.Moves.empty());
    edit.SetLockInplace(false);
    edit.SetLockInplace(false); // never below zero
    // Escape reaches the host again, which shows that the surplus release did no harm.
    PressKey(edit, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(host.Moves, std::vector<TInplaceMove>{imovCancel});
}

// A press with modifiers lets them go, as the user's fingers do: no later test
// of the same process reads Shift, Ctrl or Alt as held (with Shift held a
// kind's menu entry opens the kind's properties instead of its documents).
TEST_F(PrmCtrlsEdit, APressWithModifiersLeavesNoModifierHeld) {
    TprmEdit edit;
    const Qt::KeyboardModifiers cases[] = {Qt::ShiftModifier, Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier,
                                           Qt::ControlModifier | Qt::KeypadModifier};
    for (const Qt::KeyboardModifiers modifiers : cases) {
        SCOPED_TRACE(modifiers.toInt());
        PressKey(edit, Qt::Key_Home, modifiers);
        // Asks the platform for its present state and not for that of the last event. The loop
        // below puts the same question to the desktop layer, which keeps its own view of the keys.
        EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
        for (const int key : {0x10, 0x11, 0x12})
            EXPECT_FALSE(osDesktop::Desktop().IsKeyDown(key)) << key;
    }
}

TEST_F(PrmCtrlsEdit, TypedAccessorsReadAndWriteTheText) {
    TprmEdit edit;
    // An empty text has no value for the variant accessors, which differs from a zero. As a date
    // it is 0 as long as null is allowed.
    EXPECT_FALSE(edit.AsCurVariant().has_value());
    EXPECT_FALSE(edit.AsIntVariant().has_value());
    EXPECT_EQ(double(edit.AsDate()), 0);
    edit.SetAllowNull(false);
    // With null forbidden an empty text reads as the current time. The clock is the real one here,
    // so the check just asks for a date after the start of 2020.
    EXPECT_GT(double(edit.AsDate()), double(rtl::EncodeDate(2020, 1, 1)));

    // A credit is stored with its sign turned. A credit of -100 becomes the text "100", which is a
    // debit, so reading the credit back gives zero.
    edit.SetAsCredit(Currency(-100));
    EXPECT_EQ(edit.Text(), "100");
    EXPECT_EQ(edit.AsCredit(), Currency());
    edit.SetAsDouble(-1234.5);
    EXPECT_EQ(edit.Text(), "(1,234.5)");
    edit.SetAsDouble(0);
    EXPECT_EQ(edit.Text(), "");
    edit.SetText("3000000000");
    EXPECT_EQ(edit.AsInt64(), 3000000000LL);
    edit.SetAsInt64(-5000000000LL);
    EXPECT_EQ(edit.AsInt64(), -5000000000LL);
    edit.SetAsDate(0);
    EXPECT_EQ(edit.Text(), "");
}

TEST_F(PrmCtrlsEdit, ReadOnlyEditNeitherEditsNorDropsDown) {
    TDropEdit edit;
    TRecordingHost host;
    edit.SetInplacer(&host);
    edit.Widget()->show();
    edit.SetReadOnly(true);
    // Neither call gets as far as the host or DoDropDown, so a read-only cell does not put its
    // grid into editing.
    edit.Edit();
    edit.DropDown();
    EXPECT_EQ(edit.DropDowns, 0);
    EXPECT_TRUE(host.Moves.empty());
}

TEST_F(PrmCtrlsEdit, SelectionCutPasteAndUndoStartAnEdit) {
    TprmEdit edit;
    TRecordingHost host;
    edit.SetInplacer(&host);
    edit.SetText("hello world");
    edit.SetSelStart(6);
    edit.SetSelLength(5);
    EXPECT_EQ(edit.SelText(), "world");
    // Cutting leaves the caret at 6, where the word began, and fills the clipboard. The paste
    // below depends on both.
    edit.CutToClipboard();
    EXPECT_EQ(edit.Text(), "hello ");
    edit.PasteFromClipboard();
    EXPECT_EQ(edit.Text(), "hello world");
    edit.Undo();
    EXPECT_EQ(edit.Text(), "hello ");
    // Cut, paste and undo report one edit each. SetText, though called with the host attached,
    // adds no entry: a text set by code is no user edit.
    EXPECT_EQ(host.Moves, (std::vector<TInplaceMove>{imovEdit, imovEdit, imovEdit}));
    edit.Deselect();
    EXPECT_EQ(edit.SelLength(), 0);
    EXPECT_EQ(edit.SelStart(), 6);
}

TEST_F(PrmCtrlsEdit, KeysOpenAndCloseTheDropDown) {
    struct TCase {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
        // The accept flags expected from the probe. An empty list means the key must leave the
        // drop-down open, and the last check of the loop derives the open state from it.
        std::vector<bool> CloseUps;
    };
    const TCase cases[] = {
        {"Enter accepts", Qt::Key_Return, Qt::NoModifier, "\r", {true}},
        {"Escape cancels", Qt::Key_Escape, Qt::NoModifier, "\x1b", {false}},
        {"a letter keeps it open", Qt::Key_X, Qt::NoModifier, "x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDropEdit edit;
        edit.Widget()->show();
        // Alt+Down opens the drop-down from the keyboard. The test stops if it does not, since the
        // key under test would then mean something else.
        PressKey(edit, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(edit.DroppedDown());
        PressKey(edit, c.Key, c.Modifiers, c.Text);
        EXPECT_EQ(edit.Droopy.CloseUps, c.CloseUps);
        EXPECT_EQ(edit.DroppedDown(), c.CloseUps.empty());
    }
}

TEST_F(PrmCtrlsEdit, CtrlEnterClicksTheEllipsisAndEscapeResets) {
    class TResetEdit : public TprmEdit {
    public:
        int Resets = 0;

    protected:
        // Does not call the base, so the text that stays after Escape shows that the key does
        // nothing to it beyond calling DoReset.
        void DoReset() override { ++Resets; }
    };
    TResetEdit edit;
    edit.SetButtonStyle(ebsEllipsis);
    int clicks = 0;
    edit.OnButtonClick = [&] { ++clicks; };
    // Ctrl+Enter takes the same path as a click on the ellipsis button and raises OnButtonClick.
    PressKey(edit, Qt::Key_Return, Qt::ControlModifier, "\r");
    EXPECT_EQ(clicks, 1);
    edit.SetText("abc");
    PressKey(edit, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(edit.Resets, 1);
    EXPECT_EQ(edit.Text(), "abc");
    PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(edit.Text(), "abc");
}

TEST_F(PrmCtrlsEdit, ARefusedExitSelectsTheTextAndFiresNoExitChange) {
    class TValidatingEdit : public TprmEdit {
    protected:
        // The exception leaves DoExit and reaches the caller. By then the edit has selected its
        // whole text, ready to be typed over.
        void ValidateEdit() override {
            if (Text() == "bad") throw std::runtime_error("Cannot accept \"bad\": not a value");
        }
    };
    TValidatingEdit edit;
    int changes = 0;
    edit.OnExitChanged = [&] { ++changes; };
    edit.DoEnter();
    edit.SetText("bad");
    EXPECT_THROW(edit.DoExit(), std::runtime_error);
    EXPECT_EQ(edit.SelText(), "bad");
    EXPECT_EQ(changes, 0);
    edit.SetText("good");
    // No new DoEnter is needed: after the refused exit the edit still counts as entered, and the
    // change since then is reported once.
    edit.DoExit();
    EXPECT_EQ(changes, 1);
}

// ---------------------------------------------------------------- keyboard, sound, parameters

// A desktop with an English and an Arabic layout that records activations.
class TLayoutDesktop : public osDesktop::TDefaultDesktop {
public:
    // Activations stores indexes into this list, so 1 stands for the Arabic layout and 0 for the
    // English one that is active at the start.
    std::vector<uint16_t> KeyboardLayouts() const override { return {0x0409, 0x0401}; }
    uint16_t ActiveKeyboardLayout() const override { return KeyboardLayouts()[Active]; }
    void ActivateKeyboardLayout(size_t Index) override {
        Active = Index;
        Activations.push_back(Index);
    }
    size_t Active = 0;
    std::vector<size_t> Activations;
};

TEST_F(PrmCtrlsEdit, LangIDSwitchesTheLayoutOnEntryAndRestoresItOnExit) {
    auto desktop = std::make_shared<TLayoutDesktop>();
    // The desktop is shared by the whole process. The old one is kept and put back last, after the
    // block below has destroyed its edits.
    auto before = osDesktop::SetDesktop(desktop);
    {
        TprmEdit plain;
        // An edit without a language of its own must not touch the layout on entry or on exit.
        plain.DoEnter();
        plain.DoExit();
        EXPECT_TRUE(desktop->Activations.empty());

        TprmEdit arabic;
        arabic.SetLangID(0x0401);
        arabic.DoEnter();
        EXPECT_EQ(desktop->Active, 1u);
        arabic.SetText("نص");
        // Goes back to the layout that was active on entry, which is index 0, so the log reads 1
        // and then 0.
        arabic.DoExit();
        EXPECT_EQ(desktop->Active, 0u);
        EXPECT_EQ(desktop->Activations, (std::vector<size_t>{1, 0}));
    }
    osDesktop::SetDesktop(before);
}

TEST_F(PrmCtrlsEdit, OpeningTheDropDownPlaysTheMenuCommandSoundWithoutInterrupting) {
    auto recorder = std::make_unique<TRecordingSoundBackend>();
    // The backend's ownership moves to tkSound on the next line. This pointer is good until the
    // old backend is put back, so it is used inside the block below and not after it.
    TRecordingSoundBackend* sounds = recorder.get();
    auto before = tkSound::SetBackend(std::move(recorder));
    const std::string wave = ::testing::TempDir() + "menu_command.wav";
    std::FILE* f = std::fopen(wave.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The file has to exist but holds just these four letters. The test relies on the backend
    // recording a start without playing anything.
    std::fputs("RIFF", f);
    std::fclose(f);
    {
        TDropEdit edit;
        edit.Widget()->show();
        edit.DropDown(); // no file named: silent
        edit.CloseUp(false);
        EXPECT_TRUE(sounds->Started().empty());
        tkSound::SetAliasFile("MenuCommand", wave);
        edit.DropDown();
        edit.CloseUp(false);
        edit.DropDown(); // the first still plays: not interrupted
        edit.CloseUp(false);
        // Two openings with a sound named give a single start: the second is dropped while the
        // first still plays. It neither stops the first nor waits for it.
        EXPECT_EQ(sounds->Started(), std::vector<std::string>{wave});
        EXPECT_EQ(sounds->Stops(), 0);
        EXPECT_EQ(sounds->Waits(), 0);
    }
    // The alias is global, so it is cleared before the file it names is deleted.
    tkSound::SetAliasFile("MenuCommand", "");
    tkSound::SetBackend(std::move(before));
    std::filesystem::remove(wave);
}

TEST_F(PrmCtrlsEdit, GatherParamsWritesTextAndCaptionUnderTheName) {
    TprmEdit edit;
    edit.SetName("CustomerEdit");
    edit.SetLabelText("العميل");
    edit.SetText("شركة الأفق");
    auto params = prmClasses::MakeParams();
    edit.GatherParams(params);
    // The text is written twice, under the bare name and under the name with "_Text". The label
    // goes under "_Caption".
    EXPECT_EQ(params->GetParam("CustomerEdit")->GetAsString(), "شركة الأفق");
    EXPECT_EQ(params->GetParam("CustomerEdit_Text")->GetAsString(), "شركة الأفق");
    EXPECT_EQ(params->GetParam("CustomerEdit_Caption")->GetAsString(), "العميل");
}

TEST_F(PrmCtrlsEdit, SecurityNameIsTheFieldAloneWithoutASeed) {
    class TFieldEdit : public TprmEdit {
    public:
        std::string Field;

    protected:
        // Supplies the database field that GetDBField and SecurityName build on. The edit has no
        // parent form here, hence no seed name in front of the field.
        std::string DoGetDBField() override { return Field; }
    };
    TFieldEdit edit;
    EXPECT_EQ(edit.SecurityName(), "");
    edit.Field = "CusName";
    EXPECT_EQ(edit.GetDBField(), "CusName");
    EXPECT_EQ(edit.SecurityName(), "CusName");
}

TEST_F(PrmCtrlsEdit, TheLabelAcceleratorTakesTheFocusOnlyWhenTheLabelShows) {
    struct TCase {
        const char* Label;
        char32_t Typed;
        bool Taken;
    };
    // The letter after a single "&" is matched in either case and also in Arabic. "&&" is a
    // literal ampersand, so the D in "R&&D" is no accelerator.
    const TCase cases[] = {
        {"&Name", U'n', true}, {"&Name", U'N', true},           {"&Name", U'a', false},
        {"R&&D", U'd', false}, {"No accelerator", U'n', false}, {"ال&اسم", U'ا', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TprmEdit edit;
        edit.Widget()->show();
        edit.SetLabelText(c.Label);
        EXPECT_EQ(edit.DialogChar(c.Typed), c.Taken);
    }
    TprmEdit hidden;
    hidden.Widget()->show();
    hidden.SetLabelText("&Name");
    // The caption still holds its mark but is not shown, and a letter the user cannot see must not
    // move the focus.
    hidden.SetLabelStyle(elsNone);
    EXPECT_FALSE(hidden.DialogChar(U'n'));
}

TEST_F(PrmCtrlsEdit, TheHintIsTheWholeTextUnlessAPasswordHidesIt) {
    TprmEdit edit;
    edit.SetHint("a hint");
    edit.SetText("كلمة طويلة في الحقل");
    EXPECT_EQ(edit.HintText(), "كلمة طويلة في الحقل");
    // The hint would show the hidden text in the clear, so with a password character the edit
    // falls back to the hint that was set.
    edit.SetPasswordChar('*');
    EXPECT_EQ(edit.HintText(), "a hint");
}

TEST_F(PrmCtrlsEdit, APressElsewhereClosesTheDropDownButNotOneInsideIt) {
    TDropEdit edit;
    edit.Widget()->show();
    QWidget elsewhere;
    edit.DropDown();
    ASSERT_TRUE(edit.DroppedDown());
    // The edit's own line edit counts as part of it, so a press there leaves the drop-down open.
    edit.CancelMode(edit.LineEdit());
    EXPECT_TRUE(edit.DroppedDown());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press is aimed at an unrelated widget, yet an edit with an open drop-down notices it and
    // closes without accepting.
    QApplication::sendEvent(&elsewhere, &press);
    EXPECT_FALSE(edit.DroppedDown());
    EXPECT_EQ(edit.Droopy.CloseUps, std::vector<bool>{false});
    // Closed: the application's presses no longer reach the edit.
    QApplication::sendEvent(&elsewhere, &press);
    EXPECT_EQ(edit.Droopy.CloseUps, std::vector<bool>{false});
}

TEST_F(PrmCtrlsEdit, LosingTheFocusReleasesTheDropDownAndLeavesTheGrid) {
    TDropEdit edit;
    TRecordingHost host;
    edit.SetInplacer(&host);
    edit.Widget()->show();
    edit.DropDown();
    ASSERT_TRUE(edit.DroppedDown());
    QWidget other;
    // The widget passed is the one that receives the focus. It lies outside the edit and its
    // drop-down, so the drop-down is given up.
    edit.KillFocus(&other);
    EXPECT_FALSE(edit.DroppedDown());
    EXPECT_FALSE(edit.ButtonDown());
    EXPECT_EQ(edit.Droopy.Releases, 1);
    // The drop-down is released without a CloseUp: nothing is accepted or cancelled.
    EXPECT_TRUE(edit.Droopy.CloseUps.empty());
    EXPECT_EQ(host.Moves.back(), imovExit);
}

TEST_F(PrmCtrlsEdit, APasteIntoAMultiLineEditEndsTheClipboardLinesInLF) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    TprmEdit edit;
    // A single-line paste leaves the clipboard as it is. After SetMultiLine the paste rewrites the
    // clipboard itself, turning CR LF into LF, so other readers of the clipboard see the change
    // too.
    clipboard->setText("one\r\ntwo");
    edit.PasteFromClipboard();
    EXPECT_EQ(clipboard->text(), "one\r\ntwo");
    edit.SetMultiLine(true);
    edit.PasteFromClipboard();
    EXPECT_EQ(clipboard->text(), "one\ntwo");
}

} // namespace
