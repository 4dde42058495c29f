/*
 * Drives the database navigator through its own methods and its mouse and key handlers, checking
 * layout, hit testing, movement, copying and painting. The movement tests put the navigator on an
 * items form with three rows, let Drain finish the work after a move, and read the form's ID to
 * see where it stands. The other tests use a navigator without a parent or on a plain form. Each
 * test sets up the application object before it creates a navigator.
 */
#include "framework/dbcontrols/prmDBNavigator.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"

#include "platform/os/osDesktop.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

// The program's leak-checker suppressions (fontconfig) are in prmDBCtrls_test.cpp.

namespace {

using namespace prmdbformtest;

constexpr Word VK_RETURN = 0x0D;

// A navigator on an items form holding the rows 10, 20 and 30.
struct TNavigatorCase {
    // The rows go in before the form is created and updated, so it opens on data and stands on 30
    // once Drain returns. The transaction pointer is set first because the form is created without
    // being handed one.
    TNavigatorCase() {
        prmdbformtest::FormTransaction() = Db.Transaction.get();
        Db.Exec("insert into items (id, name) values (10, 'a'), (20, 'b'), (30, 'c')");
        Form = TprmForm::CreateAs<TItemsForm>();
        Navigator.SetParent(Form);
        Form->UpdateParams({}, {});
        Drain();
    }
    // This body runs before the members are destroyed: the navigator is off the form when the form
    // is freed, and the shared pointer is cleared while Db still holds the transaction.
    ~TNavigatorCase() {
        Navigator.SetParent(nullptr);
        Application()->FreeForm(Form);
        prmdbformtest::FormTransaction() = nullptr;
    }
    void Click(TprmDBNavigatorBtn Button) {
        Navigator.DBBtnClick(Button);
        Drain();
    }
    // KeyDown takes the key by reference, so the result is 0 when the navigator used Enter and
    // VK_RETURN when it left the key alone.
    Word Enter(const std::string& Text) {
        Navigator.SetText(Text);
        Word key = VK_RETURN;
        Navigator.KeyDown(key, {});
        Drain();
        return key;
    }

    // Declared first because members are built in declaration order, so the application exists
    // before Db and Navigator.
    struct TApp {
        TApp() { tkForms::EnsureApplication(); }
    } App;
    TItemsDB Db;
    TItemsForm* Form = nullptr;
    TprmDBNavigator Navigator;
};

// The middle of button i in window coordinates.
TPoint ButtonCentre(const TprmDBNavigator& Navigator, Integer Index) {
    // ButtonRect counts from the corner of the client area and hit tests from the corner of the
    // window, so the client offset is added.
    const TRect r = Navigator.ButtonRect(Index);
    const TRect client = Navigator.ClientRectInWindow();
    return {client.Left + (r.Left + r.Right) / 2, client.Top + (r.Top + r.Bottom) / 2};
}

} // namespace

TEST(TprmDBNavigator, TheGoToButtonTakesTheWidthsRemainder) {
    tkForms::EnsureApplication();
    TprmDBNavigator navigator;
    EXPECT_EQ(navigator.Width(), 100);
    EXPECT_EQ(navigator.Height(), 38);
    EXPECT_EQ(navigator.LabelStyle(), elsNone);
    for (Integer width : {100, 103, 119, 160}) {
        SCOPED_TRACE(width);
        navigator.SetBounds(0, 0, width, 38);
        const TRect client = navigator.ClientRect();
        // With a client width of 98 a fifth is 19: four buttons are 17 wide, and the last starts
        // at 77, ends at 97 and is 17 + 3 = 20 wide.
        const Integer fifth = client.Width() / BtnCount;
        for (Integer i = 0; i < BtnCount - 1; ++i) {
            EXPECT_EQ(navigator.ButtonRect(i).Left, i * fifth + 1);
            EXPECT_EQ(navigator.ButtonRect(i).Width(), fifth - 2);
        }
        const TRect last = navigator.ButtonRect(dnbGoto);
        EXPECT_EQ(last.Left, 4 * fifth + 1);
        EXPECT_EQ(last.Right, client.Right - 1);
        EXPECT_EQ(last.Width(), fifth - 2 + client.Width() % BtnCount);
        EXPECT_EQ(last.Top, client.Bottom + 1) << "the strip lies below the client area";
        EXPECT_EQ(navigator.ClientRectInWindow().Bottom + navigator.StripHeight() + navigator.NCSize(),
                  navigator.Height())
            << "the frame holds the strip";
    }
}

TEST(TprmDBNavigator, ADisabledNavigatorHasNoButtonHits) {
    tkForms::EnsureApplication();
    TprmDBNavigator navigator;
    navigator.SetBounds(0, 0, 150, 40);
    // This pass proves that the points hit buttons, so the misses in the second pass come from
    // disabling alone.
    for (Integer i = 0; i < BtnCount; ++i) {
        const TPoint p = ButtonCentre(navigator, i);
        EXPECT_EQ(navigator.NCHitTest(p.X, p.Y), HTDBNAVIGATORBTN + i);
    }
    navigator.SetEnabled(false);
    for (Integer i = 0; i < BtnCount; ++i) {
        const TPoint p = ButtonCentre(navigator, i);
        const Integer code = navigator.NCHitTest(p.X, p.Y);
        EXPECT_TRUE(code < HTDBNAVIGATORBTN || code >= HTDBNAVIGATORBTN + BtnCount) << code;
    }
}

TEST(TprmDBNavigator, ButtonsAndEnterMoveTheForm) {
    KV_REQUIRE_PG();
    TNavigatorCase c;
    ASSERT_EQ(c.Form->ID(), 30);
    struct TCase {
        TprmDBNavigatorBtn Button;
        Int64 ID;
    };
    // The steps build on each other, starting from 30. The last dnbNext finds no further row and
    // leaves the form on 30.
    const TCase cases[] = {{dnbFirst, 10}, {dnbNext, 20}, {dnbLast, 30}, {dnbPrior, 20}, {dnbNext, 30}, {dnbNext, 30}};
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Button);
        c.Click(k.Button);
        EXPECT_EQ(c.Form->ID(), k.ID);
    }
    // The mouse: a release over a button runs it.
    const TPoint first = ButtonCentre(c.Navigator, dnbFirst);
    c.Navigator.NCMouseUp(mbLeft, c.Navigator.NCHitTest(first.X, first.Y), first.X, first.Y);
    Drain();
    EXPECT_EQ(c.Form->ID(), 10);

    EXPECT_EQ(c.Enter("20"), 0) << "Enter on an id is handled";
    EXPECT_EQ(c.Form->ID(), 20);
    EXPECT_EQ(c.Navigator.Text(), "20");
    EXPECT_EQ(c.Enter("abc"), VK_RETURN) << "a text that is no number is ignored";
    EXPECT_EQ(c.Form->ID(), 20);
    EXPECT_EQ(c.Navigator.AsInteger(), 0);
    // With Navigable off, Enter on a valid id must undo the typed text, so the edit shows 20 again
    // and not 10.
    c.Form->Navigable = false;
    c.Enter("10");
    EXPECT_EQ(c.Form->ID(), 20) << "a form that refuses to move stays";
    EXPECT_EQ(c.Navigator.Text(), "20") << "and its id comes back";
}

TEST(TprmDBNavigator, ADoubleClickCopiesTheIDAndKeepsTheText) {
    KV_REQUIRE_PG();
    TNavigatorCase c;
    c.Navigator.SetAsInteger(c.Form->ID());
    // Emptied first, so a "30" left on the clipboard earlier cannot make the check pass.
    osDesktop::Desktop().EmptyClipboard();
    c.Navigator.DblClick();
    EXPECT_EQ(osDesktop::Desktop().ClipboardText(), "30");
    EXPECT_EQ(c.Navigator.Text(), "30");
    // 5000000000 is above 2^32; cut to 32 bits it would read back as 705032704.
    c.Navigator.SetText("5000000000");
    EXPECT_EQ(c.Navigator.AsInteger(), 5000000000LL) << "64-bit ids";
}

TEST(TprmDBNavigator, WithoutADataFormNothingHappens) {
    tkForms::EnsureApplication();
    auto* form = TprmForm::CreateAs<TprmForm>();
    {
        // The inner block ends the navigator's life before the form is freed.
        TprmDBNavigator navigator;
        navigator.SetParent(form);
        EXPECT_EQ(navigator.ParentDBForm(), nullptr);
        navigator.DBBtnClick(dnbLast);
        navigator.SetText("12");
        Word key = VK_RETURN;
        navigator.KeyDown(key, {});
        // The key stays unhandled even though "12" is a number, because there is no data form to
        // move.
        EXPECT_EQ(key, VK_RETURN);
        navigator.DblClick();
        EXPECT_EQ(navigator.Text(), "12");
        navigator.SetParent(nullptr);
    }
    Application()->FreeForm(form);
}

TEST(TprmDBNavigator, PaintsTheNumberOnWhiteAndTheButtonFaces) {
    tkForms::EnsureApplication();
    TprmDBNavigator navigator;
    navigator.SetBounds(0, 0, 150, 44);
    navigator.SetAsInteger(4000000000LL);
    const QImage image = navigator.Grab().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const TRect client = navigator.ClientRectInWindow();
    EXPECT_EQ(QColor(image.pixel(client.Left + 1, client.Top + 1)), QColor(255, 255, 255)) << "white behind the number";
    // Red above 100 with green below 120 accepts softened edges of red digits, while the white
    // background fails on green and black fails on red.
    bool numberDrawn = false;
    for (int x = client.Left; x < client.Right && !numberDrawn; ++x)
        for (int y = client.Top; y < client.Bottom && !numberDrawn; ++y)
            numberDrawn = QColor(image.pixel(x, y)).red() > 100 && QColor(image.pixel(x, y)).green() < 120;
    EXPECT_TRUE(numberDrawn) << "the number in red";
    for (Integer i = 0; i < BtnCount; ++i) {
        SCOPED_TRACE(i);
        const TRect r = navigator.ButtonRect(i);
        // Inside the face, away from the sign in the middle.
        const QColor face(image.pixel(client.Left + r.Left + 3, client.Top + r.Top + 3));
        EXPECT_EQ(face, QColor(241, 245, 249));
    }
}
