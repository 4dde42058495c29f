/*
 * Drives the framework's button, number edit and spin edit through clicks, keys and mouse events,
 * and checks the text, amounts, lock state and pixels that result. The controls are built on the
 * stack inside a test, after the fixture has made sure that the application object exists. Helpers
 * from the test key header send the input, and a hand-driven clock replaces real waiting for the
 * spin repeat. The last case puts the controls on one form, saves a picture for each reading
 * direction and samples single pixels.
 */
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkMenus.h"

#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>
#include <vector>

namespace {

class PrmCtrlsButtons : public ::testing::Test {
protected:
    // Runs before every test: Qt widgets cannot be created without an application object, and a
    // test may be run alone.
    void SetUp() override { tkForms::EnsureApplication(); }
};

using namespace prmCtrlsTest;

// ---------------------------------------------------------------- button

TEST_F(PrmCtrlsButtons, AClickDuringItsOwnHandlerDoesNothingAndTheButtonComesBack) {
    TprmButton button;
    int clicks = 0;
    // The handler clicks its own button. The lock has to swallow that inner click; otherwise the
    // handler would call itself without end instead of leaving clicks at 1.
    button.OnClick = [&] {
        ++clicks;
        EXPECT_TRUE(button.Locked());
        EXPECT_FALSE(button.GetEnabled());
        button.Click(); // the second click while the "dialog" runs
    };
    button.Button()->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.Locked());
    EXPECT_TRUE(button.GetEnabled());

    // A handler that throws must release the lock too. Called from code, Click lets the exception
    // through to the caller.
    button.OnClick = [&] {
        ++clicks;
        throw std::runtime_error("Cannot save \"invoice\": the period is closed");
    };
    EXPECT_THROW(button.Click(), std::runtime_error);
    EXPECT_FALSE(button.Locked());
    EXPECT_EQ(clicks, 2);

    // The user's press: reported to the application, the button unlocked.
    std::vector<std::string> reported;
    // The application object outlives this test, so the old handler is kept and put back after the
    // click.
    auto before = Application()->OnException;
    Application()->OnException = [&](std::exception_ptr Error) {
        try {
            std::rethrow_exception(Error);
        } catch (const std::exception& e) {
            reported.push_back(e.what());
        }
    };
    // This press comes through the Qt button, where no caller could catch the exception. It has to
    // arrive at OnException with its message whole, and must not escape from click().
    button.Button()->click();
    Application()->OnException = before;
    EXPECT_EQ(reported, std::vector<std::string>{"Cannot save \"invoice\": the period is closed"});
    EXPECT_FALSE(button.Locked());
}

TEST_F(PrmCtrlsButtons, AModalDialogInTheHandlerLocksTheButtonUntilItCloses) {
    TprmButton button;
    button.Widget()->show();
    int clicks = 0;
    std::vector<bool> lockedInDialog;
    button.OnClick = [&] {
        ++clicks;
        TCustomForm dialog;
        // Queued before ShowModal blocks, so it fires inside the dialog's own event loop. It
        // clicks the button behind the dialog, notes the lock, then sets the modal result; without
        // that last step ShowModal would not return.
        QTimer::singleShot(0, [&] {
            button.Button()->click();
            lockedInDialog.push_back(button.Locked());
            dialog.SetModalResult(mrOk);
        });
        dialog.ShowModal();
    };
    button.Click();
    EXPECT_EQ(clicks, 1);
    // A single true shows that the timer ran once and found the button locked; clicks staying at 1
    // shows that the inner click was dropped.
    EXPECT_EQ(lockedInDialog, std::vector<bool>{true});
    EXPECT_FALSE(button.Locked());
}

TEST_F(PrmCtrlsButtons, WithoutOnClickThePopupOpensAtTheBottomCornerOfItsSide) {
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        SCOPED_TRACE(mode == bdLeftToRight ? "left to right" : "right to left");
        TprmButton button;
        button.SetBounds(40, 30, 90, 24);
        button.SetBiDiMode(mode);
        button.Widget()->show();
        TPopupMenu menu;
        auto item = std::make_unique<TMenuItem>();
        item->SetCaption("فتح");
        menu.Items().Add(std::move(item));
        button.SetPopupMenu(&menu);
        button.Click();
        // The button is 90 by 24, so the expected point is (0, 24) reading left to right and (90,
        // 24) reading right to left, turned into screen coordinates as the popup position is.
        const QPoint corner = button.Widget()->mapToGlobal(QPoint(mode == bdLeftToRight ? 0 : 90, 24));
        EXPECT_EQ(menu.PopupComponent(), &button);
        EXPECT_EQ(menu.PopupX(), corner.x());
        EXPECT_EQ(menu.PopupY(), corner.y());
        if (menu.Menu()) menu.Menu()->close();

        // With OnClick set the handler wins over the popup: it runs once, and the menu's Qt object
        // is never created.
        TPopupMenu unused;
        button.SetPopupMenu(&unused);
        int clicks = 0;
        button.OnClick = [&] { ++clicks; };
        button.Click();
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(unused.Menu(), nullptr);
    }
}

TEST_F(PrmCtrlsButtons, AHotButtonOnBlackDrawsALightCaption) {
    TprmButton button;
    button.SetBounds(0, 0, 90, 24);
    button.SetColor(clBlack);
    button.SetCaption("حفظ");
    const QImage image = button.Widget()->grab().toImage();
    // Counts bright pixels, leaving out 5 columns at either side so that a light border there
    // cannot pass for caption text.
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 5; x < image.width() - 5; ++x)
            if (image.pixelColor(x, y).lightness() > 200) ++light;
    EXPECT_GT(light, 5);
    // A point in the middle near the top, above the caption, shows that the face itself stayed
    // black.
    EXPECT_EQ(image.pixelColor(45, 3), QColor(Qt::black));
}

// ---------------------------------------------------------------- number edit

TEST_F(PrmCtrlsButtons, ANumberEditEvaluatesOnEnterAndDropsLetters) {
    struct TCase {
        const char* Typed;
        const char* Shown;
    };
    // In order: an expression is worked out, a lone comma counts as the decimal point, a letter is
    // dropped, a negative is shown grouped in parentheses, and zero is shown as empty text.
    const TCase cases[] = {{"12*3", "36"}, {"1,5", "1.5"}, {"1a2", "12"}, {"-1234.5", "(1,234.5)"}, {"0", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        TprmNumberEdit edit;
        TypeText(edit, c.Typed);
        PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_EQ(edit.Text(), c.Shown);
    }
    // Leaving the edit evaluates as Enter does. Multiplication binds first: 2 + 12 = 14, not 20.
    TprmNumberEdit onExit;
    onExit.SetText("2+3*4");
    onExit.DoExit();
    EXPECT_EQ(onExit.Text(), "14");
    onExit.SetName("Amount");
    auto params = prmClasses::MakeParams();
    // The control's name becomes the parameter's name, so SetName has to come before this call.
    onExit.GatherParams(params);
    EXPECT_EQ(params->GetParam("Amount")->GetAsString(), "14");
}

TEST_F(PrmCtrlsButtons, ATypedNegativeKeepsItsSignThroughEnterExitAndItsParameter) {
    TprmNumberEdit edit;
    edit.SetName("Amount");
    TypeText(edit, "-1234.5");
    PressEnter(edit);
    EXPECT_EQ(edit.Text(), "(1,234.5)");
    // The expected amount is built by dividing whole numbers, which keeps a floating-point literal
    // out of the comparison.
    EXPECT_EQ(edit.AsCurrency(), Currency(-12345) / Currency(10));
    EXPECT_DOUBLE_EQ(edit.AsDouble(), -1234.5);
    EXPECT_EQ(edit.AsDecimal(), "-1234.5");
    // The second Enter reads the edit's own output. The parentheses must be taken as a minus and
    // the comma as grouping, or the amount would change its sign or size.
    PressEnter(edit);
    EXPECT_EQ(edit.Text(), "(1,234.5)") << "a second Enter keeps the sign";
    edit.DoExit();
    EXPECT_EQ(edit.Text(), "(1,234.5)") << "so does leaving the edit";
    auto params = prmClasses::MakeParams();
    edit.GatherParams(params);
    EXPECT_EQ(params->GetParam("Amount")->GetAsCurrency(), edit.AsCurrency());

    edit.SetAsCurrency(-50);
    EXPECT_EQ(edit.AsCurrency(), Currency(-50));
    PressEnter(edit);
    EXPECT_EQ(edit.Text(), "(50)");
    EXPECT_EQ(edit.AsCurrency(), Currency(-50));
    // The credit side gives the amount of a negative value without its sign: -50 becomes 50.
    EXPECT_EQ(edit.AsCredit(), Currency(50));
}

TEST_F(PrmCtrlsButtons, ANumberEditKeepsEveryDigitOfAnAmountAtTheEdgesOfMoney) {
    struct TCase {
        const char* Typed;
        const char* Shown;
        Int64 Raw; // the amount in ten-thousandths
    };
    // Raw is the amount times 10,000, so 0.0001 gives 1. The long amounts lie beyond 2^53 in raw
    // form, where a double can no longer hold every whole number, so a detour through double could
    // lose digits. The fourth is the lowest 64-bit value; its positive counterpart does not fit,
    // so the sign cannot simply be put on afterwards.
    const TCase cases[] = {
        {"1234567890123.4567", "1,234,567,890,123.4567", 12345678901234567LL},
        {"99999999999999.9999", "99,999,999,999,999.9999", 999999999999999999LL},
        {"-99999999999999.9999", "(99,999,999,999,999.9999)", -999999999999999999LL},
        {"-922337203685477.5808", "(922,337,203,685,477.5808)", Currency::MinRaw},
        {"0.0001", "0.0001", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        TprmNumberEdit edit;
        TypeText(edit, c.Typed);
        PressEnter(edit);
        EXPECT_EQ(edit.Text(), c.Shown);
        EXPECT_EQ(edit.AsCurrency().Raw(), c.Raw);
        PressEnter(edit);
        edit.DoExit();
        EXPECT_EQ(edit.Text(), c.Shown) << "correcting again changes no digit";
        EXPECT_EQ(edit.AsCurrency().Raw(), c.Raw);
    }
    TprmNumberEdit formatted;
    // The part after the semicolon formats negatives. Two fixed decimals turn 1,234.5 into
    // 1,234.50, and that text has to read back as the same amount.
    formatted.SetTextFormat("#,##0.00;(#,##0.00)");
    TypeText(formatted, "-1234.5");
    PressEnter(formatted);
    EXPECT_EQ(formatted.Text(), "(1,234.50)");
    PressEnter(formatted);
    EXPECT_EQ(formatted.Text(), "(1,234.50)");
    EXPECT_DOUBLE_EQ(formatted.AsDouble(), -1234.5);
}

// ---------------------------------------------------------------- spin edit

TEST_F(PrmCtrlsButtons, SpinKeysAndTypingStayWithinTheBounds) {
    TprmSpinEdit spin;
    spin.SetText("98");
    // Ctrl+Up goes from 98 to 100, the upper bound of a new spin edit; Down at 0 stays at 0.
    PressKey(spin, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(spin.Text(), "100");
    spin.SetText("0");
    PressKey(spin, Qt::Key_Down);
    EXPECT_EQ(spin.Text(), "0");
    spin.SetText("");
    // The letter is dropped, but 150 may stand above the bound while typing goes on. Only leaving
    // the edit brings it down to 100.
    TypeText(spin, "1x50");
    EXPECT_EQ(spin.Text(), "150");
    spin.DoExit();
    EXPECT_EQ(spin.Text(), "100");
    spin.SetText("80");
    // Lowering the maximum corrects text and position at once, without waiting for an exit.
    spin.SetMax(50);
    EXPECT_EQ(spin.Text(), "50");
    EXPECT_EQ(spin.Position(), 50);
    // Empty text becomes "0" when loading ends.
    spin.SetText("");
    spin.Loaded();
    EXPECT_EQ(spin.Text(), "0");
}

TEST_F(PrmCtrlsButtons, AHeldSpinButtonStepsAtOnceAfterASecondThenEvery100Ms) {
    TManualTimerClock clock;
    TprmSpinEdit spin;
    spin.SetClock(&clock);
    spin.SetBounds(0, 0, 210, 23);
    spin.SetText("10");
    spin.Widget()->show();
    const TPoint up = CenterOf(spin.UpButtonRect());
    // Asserted, not just expected: if the point missed the button, the timings below would say
    // nothing.
    ASSERT_EQ(spin.NCHitTest(up.X, up.Y), SpinUpHitCode);
    const TPoint down = CenterOf(spin.DownButtonRect());
    ASSERT_EQ(spin.NCHitTest(down.X, down.Y), SpinDownHitCode);

    // The press itself steps from 10 to 11. The first repeat comes at 1000 ms and not at 999, the
    // next 100 ms later, and 300 ms more bring three steps, to 16.
    Mouse(spin, QEvent::MouseButtonPress, up);
    EXPECT_EQ(spin.AsInteger(), 11);
    clock.Advance(999);
    EXPECT_EQ(spin.AsInteger(), 11);
    clock.Advance(1);
    EXPECT_EQ(spin.AsInteger(), 12);
    clock.Advance(99);
    EXPECT_EQ(spin.AsInteger(), 12);
    clock.Advance(1);
    EXPECT_EQ(spin.AsInteger(), 13);
    clock.Advance(300);
    EXPECT_EQ(spin.AsInteger(), 16);
    Mouse(spin, QEvent::MouseButtonRelease, up);
    EXPECT_FALSE(clock.Running(SpinRepeatTimerId));
    clock.Advance(1000);
    EXPECT_EQ(spin.AsInteger(), 16);

    Mouse(spin, QEvent::MouseButtonPress, down);
    EXPECT_EQ(spin.AsInteger(), 15);
    // The mouse leaving the edit ends the hold just as a release does, so two more seconds add no
    // step.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(spin.LineEdit(), &leave);
    EXPECT_EQ(spin.ActiveButton(), abdNone);
    clock.Advance(2000);
    EXPECT_EQ(spin.AsInteger(), 15);
}

TEST_F(PrmCtrlsButtons, TheSpinButtonsTakeTheirOwnStripOnTheReadingSide) {
    TprmSpinEdit spin;
    spin.SetLabelStyle(elsNone);
    spin.SetBounds(0, 0, 210, 23);
    // A border of 2 on each side, plus 16 for the buttons on the right: their strip starts near
    // 210 - 18 = 192. Reading right to left, the 16 moves to the left inset.
    EXPECT_EQ(spin.NCInsets(), (TRect{2, 2, 2 + 16, 2}));
    EXPECT_GT(spin.UpButtonRect().Left, 190);
    spin.SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(spin.NCInsets(), (TRect{2 + 16, 2, 2, 2}));
    EXPECT_LT(spin.UpButtonRect().Right, 20);
    EXPECT_EQ(spin.DownButtonRect().Top, spin.UpButtonRect().Bottom + 1);
}

// ---------------------------------------------------------------- pictures

// Edits, buttons and a spin edit with Arabic captions, in both directions;
// the pictures are kept in the test's temporary folder.
TEST_F(PrmCtrlsButtons, EditsButtonsAndSpinRenderInBothDirections) {
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        const bool rtl = mode == bdRightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TCustomForm form;
        form.SetBiDiMode(mode);
        form.SetColor(clWhite);
        form.SetClientSize(320, 210);
        TprmEdit name;
        TprmDataEdit customer;
        TprmNumberEdit amount;
        TprmSpinEdit count;
        TprmButton save;
        TprmButton cancel;
        TprmMemo notes;
        struct TPlaced {
            TprmCustomEdit* Edit;
            const char* Label;
            const char* Text;
        };
        const TPlaced edits[] = {{&name, "الاسم", "محمد علي"},
                                 {&customer, "العميل", "شركة الأفق"},
                                 {&amount, "المبلغ", "(1,234.5)"},
                                 {&count, "العدد", "12"}};
        // The four edits start at 8, 38, 68 and 98, the memo at 128 and the buttons at 186, which
        // end at 186 + 24 = 210, the form's client height.
        Integer top = 8;
        for (const auto& e : edits) {
            e.Edit->SetParent(&form);
            e.Edit->SetBiDiMode(mode);
            e.Edit->SetBounds(10, top, 300, 23);
            e.Edit->SetLabelText(e.Label);
            e.Edit->SetText(e.Text);
            top += 30;
        }
        customer.SetButtonStyle(ebsArrow);
        name.SetButtonStyle(ebsEllipsis);
        notes.SetParent(&form);
        notes.SetBiDiMode(mode);
        notes.SetBounds(10, top, 300, 50);
        notes.SetText("ملاحظات السطر الأول\nالسطر الثاني");
        top += 58;
        save.SetParent(&form);
        save.SetBiDiMode(mode);
        save.SetCaption("حفظ");
        save.SetDefault(true);
        // The positions are mirrored by hand within the 320 pixels: 220 to 310 becomes 10 to 100,
        // and for the other button 120 to 210 becomes 110 to 200.
        save.SetBounds(rtl ? 10 : 220, top, 90, 24);
        cancel.SetParent(&form);
        cancel.SetBiDiMode(mode);
        cancel.SetCaption("إلغاء");
        cancel.SetCancel(true);
        cancel.SetBounds(rtl ? 110 : 120, top, 90, 24);
        const QImage image = form.Widget()->grab().toImage();
        // The direction is part of the name, so the second pass does not overwrite the first
        // picture.
        const std::string file = ::testing::TempDir() + "prmEdits_" + (rtl ? "rtl" : "ltr") + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString(file)));
        kvtest::ExpectNotBlank(image, file);
        kvtest::ExpectLaidOut(*form.Widget(), rtl);
        EXPECT_EQ(kvtest::ShownEditText(*name.Widget()).toStdString(), "محمد علي") << "the name edit shows its text";

        // The spin strip sits on the reading side's far edge: white gap rows
        // and grey edges inside the spin edit's strip.
        const TRect strip = count.UpButtonRect();
        const QPoint inStrip = count.Widget()->mapTo(form.Widget(), QPoint(CenterOf(strip).X, 3));
        // The edit spans 10 to 310 on the form, so 160 is its middle: the strip must lie left of
        // it exactly when reading right to left.
        EXPECT_EQ(rtl, inStrip.x() < 10 + 150);
        const TRect client = count.ClientRectInWindow();
        // The button column begins where the client area ends, or one button width before it when
        // reading right to left.
        const Integer columnLeft = rtl ? client.Left - count.ButtonWidth() : client.Right;
        const Integer middle = (client.Top + client.Bottom) / 2;
        const QImage spin = count.Widget()->grab().toImage();
        EXPECT_EQ(spin.pixelColor(columnLeft + 8, middle), QColor(Qt::white));
        EXPECT_EQ(spin.pixelColor(columnLeft, client.Top + 2), QColor(0x80, 0x80, 0x80));
        EXPECT_EQ(spin.pixelColor(columnLeft + 8, client.Top + 6), QColor(Qt::black)); // the up triangle
        // The default button's pen: blue (#2563EB) on its top edge.
        const QPoint edge = save.Widget()->mapTo(form.Widget(), QPoint(45, 0));
        EXPECT_EQ(image.pixelColor(edge), QColor(0x25, 0x63, 0xEB));
        // The controls are taken off the form while form and controls are all still alive, before
        // the end of the pass destroys them.
        for (TControl* c : std::initializer_list<TControl*>{&name, &customer, &amount, &count, &notes, &save, &cancel})
            c->SetParent(nullptr);
    }
}

} // namespace
