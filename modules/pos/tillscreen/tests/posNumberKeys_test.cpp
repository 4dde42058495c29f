/*
 * Works the number pad through DoGetValue, which has a text and a Currency form, through
 * ShowNumberKeys and through the number edit that opens the pad when touched. Each call blocks
 * until the TAnswer made before it has pressed its keys and closed the pad. What is checked is the
 * display while typing, the remainder against the amount due, and the value and return code for
 * each way of closing.
 */
#include "modules/pos/tillscreen/posNumberKeys.h"

#include "modules/pos/tillscreen/tests/posScreenTesting.h"
#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <string>

using posscreentest::TAnswer;
using posscreentest::Tap;
using posscreentest::TapKey;

// The pad's keys: the first digit replaces the text given, a second "." is
// ignored, "C" clears; OK gives the text, continue "-1", cancel nothing.
TEST(posNumberKeys, ThePadTypesOneNumber) {
    for (const char* name : {"English", "Arabic"}) {
        SCOPED_TRACE(name);
        const posscreentest::TLanguage language(name);
        std::string shown;
        TAnswer<TposNumberKeysForm> answer([&](TposNumberKeysForm& vForm) {
            shown = vForm.DisplayEdit.Text();
            EXPECT_TRUE(vForm.PercentValueBtn.Visible());
            EXPECT_FALSE(vForm.ContinueBtn.Visible());
            EXPECT_EQ(vForm.DisplayEdit.Value(), rtl::StrToCurr("100"));
            // The "7" shown gives way to "1", "00" makes it "100", and the point and "5" make
            // "100.5". The typed point and letter that follow change nothing, and the remainder is
            // 100.5 - 100 = 0.5.
            TapKey(vForm.posKeyboard, "1");
            TapKey(vForm.posKeyboard, "00");
            TapKey(vForm.posKeyboard, ".");
            TapKey(vForm.posKeyboard, "5");
            postest::Type(vForm, Qt::Key_Period, ".");
            postest::Type(vForm, Qt::Key_A, "a");
            EXPECT_EQ(vForm.DisplayEdit.Text(), "100.5") << "one point, no letters";
            EXPECT_EQ(vForm.DisplayEdit.Remain(), rtl::StrToCurr("0.5"));
            TapKey(vForm.posKeyboard, "C");
            EXPECT_EQ(vForm.DisplayEdit.Text(), "");
            postest::Type(vForm, Qt::Key_1, "1");
            postest::Type(vForm, Qt::Key_5, "5");
            postest::Type(vForm, Qt::Key_0, "0");
            // Takes "150" back to "15", and the next "0" restores "150", so both kinds of key edit
            // the same number.
            TapKey(vForm.posKeyboard, "<-");
            TapKey(vForm.posKeyboard, "0");
            EXPECT_EQ(vForm.DisplayEdit.Remain(), rtl::StrToCurr("50")) << "150 paid for 100";
            const QImage picture = posscreentest::Picture(vForm, "touch-numberpad");
            kvtest::ExpectNotBlank(picture);
            EXPECT_EQ(vForm.OkBtn.Left() > vForm.CancelBtn.Left(), language.RightToLeft()) << "OK on the reading side";
            Tap(vForm.PercentValueBtn);
            // The percent sign is part of the text handed back, which is why this case uses the
            // text form of DoGetValue. The last argument, true, is what makes the button visible.
            EXPECT_EQ(vForm.DisplayEdit.Text(), "150%");
            Tap(vForm.OkBtn);
        });
        std::string text = "7";
        EXPECT_TRUE(posNumberKeys::DoGetValue("المبلغ", rtl::StrToCurr("100"), text, true));
        EXPECT_EQ(shown, "7") << "the text given shows until a key";
        EXPECT_EQ(text, "150%");
    }

    const posscreentest::TLanguage language("Arabic");
    // Each ending starts from 12.5 with "42" typed over it. Only OK returns 42. Continue returns
    // true with -1 whatever was typed, and cancel returns false with 0, so the amount passed in
    // does not survive a cancel.
    const struct {
        const char* Name;
        Integer Result;
        bool Done;
        const char* Value;
    } endings[] = {{"cancelled", mrCancel, false, "0"}, {"continued", mrYes, true, "-1"}, {"typed", mrOk, true, "42"}};
    for (const auto& e : endings) {
        SCOPED_TRACE(e.Name);
        TAnswer<TposNumberKeysForm> ending([&](TposNumberKeysForm& vForm) {
            EXPECT_EQ(vForm.DisplayEdit.Text(), "12.5") << "the amount given";
            vForm.ProcessKey(u'4');
            vForm.ProcessKey(u'2');
            // Continue goes through its own button, while the other two endings set the modal
            // result directly.
            if (e.Result == mrYes)
                vForm.ContinueBtn.Click();
            else
                vForm.SetModalResult(e.Result);
        });
        Currency value = rtl::StrToCurr("12.5");
        EXPECT_EQ(posNumberKeys::DoGetValue("", Currency(), value), e.Done);
        EXPECT_EQ(value, rtl::StrToCurr(e.Value));
    }
}

// A touched number edit opens the pad over its text (a password hidden);
// Tab on the set form accepts; a read-only edit opens nothing.
TEST(posNumberKeys, TheNumberEditAndTheSetForm) {
    const posscreentest::TLanguage language("Arabic");
    TposForm host;
    host.SetBounds(0, 0, 300, 80);
    TposNumberEdit edit;
    edit.SetParent(&host);
    edit.SetBounds(4, 4, 280, 40);
    edit.SetLabelCaption("الكمية");
    edit.SetText("3");
    TAnswer<TposNumberKeysForm> answer([](TposNumberKeysForm& vForm) {
        EXPECT_EQ(vForm.Caption(), "الكمية");
        EXPECT_EQ(vForm.DisplayEdit.Text(), "3");
        vForm.ProcessKey(u'8');
        // Code 13 is Enter and accepts the pad, so the edit receives the "8" that replaced its
        // "3".
        vForm.ProcessKey(13);
    });
    Tap(edit);
    EXPECT_EQ(answer.Calls(), 1);
    EXPECT_EQ(edit.Text(), "8");
    edit.SetReadOnly(true);
    Tap(edit);
    EXPECT_EQ(edit.Text(), "8");

    bool hidden = false, continues = false;
    TAnswer<TposNumberKeysForm> pin([&](TposNumberKeysForm& vForm) {
        hidden = vForm.DisplayEdit.Password();
        continues = vForm.ContinueBtn.Visible();
        // In password mode the "1" passed in must not appear even as hidden characters; the
        // display starts empty and the result is just the "9" typed.
        EXPECT_EQ(vForm.DisplayEdit.Text(), "") << "the number given is not shown";
        postest::Type(vForm, Qt::Key_9, "9");
        postest::Type(vForm, Qt::Key_Tab, "\t");
    });
    std::string number = "1";
    EXPECT_TRUE(posNumberKeys::ShowNumberKeys(number, "", {nsbPassword, nsbShowContinue}));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(continues);
    EXPECT_EQ(number, "9");
}
