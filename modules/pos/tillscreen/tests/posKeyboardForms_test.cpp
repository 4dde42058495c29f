/*
 * Runs the keyboard dialog through its public calls and through the text edit that opens it. Those
 * calls block while the dialog is modal, so each case first makes a TAnswer, whose timer fires
 * inside the modal loop, works the keys and closes the dialog. The checks after the call then
 * compare what came back: the return value, the result code and the text. The language object has
 * to stay alive around all of it, because captions, reading direction and key layouts are checked
 * against it.
 */
#include "modules/pos/tillscreen/posKeyboardForms.h"

#include "modules/pos/tillscreen/posExCtrls.h"
#include "modules/pos/tillscreen/tests/posScreenTesting.h"
#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlUnicode.h"
#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using posscreentest::TAnswer;
using posscreentest::Tap;
using posscreentest::TapKey;

// The plain keyboard: the physical and the on-screen keys type into one text,
// Tab accepts and goes on, Enter confirms, Escape keeps the text as it was.
TEST(posKeyboardForms, ThePlainKeyboardAndDoGetString) {
    const posscreentest::TLanguage language("Arabic");
    const struct {
        Qt::Key Key;
        const char* Typed;
        bool Shown;
        TposProcessResult Result;
        const char* Text;
    } cases[] = {{Qt::Key_Tab, "\t", true, prorContinue, "أبجد"},
                 {Qt::Key_Return, "\r", true, prorEnter, "أبجد"},
                 {Qt::Key_Escape, "\x1b", false, prorEscape, "أب"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        std::string caption;
        // Made before the call that opens the dialog; made after it, the answer would never run,
        // since the call returns only once the dialog is closed.
        TAnswer<TposKeyboardForm> answer([&](TposKeyboardForm& vForm) {
            caption = vForm.Caption();
            EXPECT_FALSE(vForm.SearchBtn.Visible()) << "no handlers, no search";
            EXPECT_FALSE(vForm.ApplyBtn.Visible());
            // The text grows from "أب" to "أبج" here, to "أبجر" with the on-screen V, back to
            // "أبج" with "<-" and to "أبجد" with the last letter. The physical and the on-screen
            // keys thus have to edit one and the same text.
            postest::Type(vForm, Qt::Key_unknown, "ج");
            vForm.POSKeyboard.ChooseLanguageByID(1025);
            TapKey(vForm.POSKeyboard, "V"); // the Arabic letter of the key
            EXPECT_EQ(vForm.DisplayEdit.Text(), "أبجر");
            TapKey(vForm.POSKeyboard, "<-");
            postest::Type(vForm, Qt::Key_unknown, "د");
            postest::Type(vForm, c.Key, c.Typed);
        });
        std::string text = "أب";
        // Starts as prorNone, which no case expects, so a result that was never written fails the
        // check below.
        TposProcessResult result = prorNone;
        EXPECT_EQ(posKeyboardForms::ShowKeyboardForm(text, result, "الاسم"), c.Shown);
        EXPECT_EQ(caption, "الاسم");
        EXPECT_EQ(result, c.Result);
        // For Escape this is still "أب", although the display had already reached "أبجد": the
        // edited text is handed back only when the dialog is accepted.
        EXPECT_EQ(text, c.Text);
    }
    // Closed with Tab the text is updated, yet DoGetString answers false.
    TAnswer<TposKeyboardForm> answer([](TposKeyboardForm& vForm) {
        postest::Type(vForm, Qt::Key_1, "1");
        EXPECT_TRUE(vForm.POSKeyboard.Buttons().Find("1")->State()) << "a typed key flashes on the keyboard";
        TapKey(vForm.POSKeyboard, "Tab");
    });
    std::string text;
    EXPECT_FALSE(posKeyboardForms::DoGetString("", text));
    EXPECT_EQ(text, "1");
    TAnswer<TposKeyboardForm> confirmed([](TposKeyboardForm& vForm) {
        EXPECT_EQ(vForm.Caption(), "لوحة المفاتيح") << "no caption given keeps the dialog's";
        TapKey(vForm.POSKeyboard, "2");
        TapKey(vForm.POSKeyboard, "Enter");
    });
    // The text still holds the "1" accepted with Tab, and the dialog opens on it, so typing "2"
    // gives "12" and not "2".
    EXPECT_TRUE(posKeyboardForms::DoGetString("", text));
    EXPECT_EQ(text, "12");
}

// With an apply handler, OK and Enter apply the name found and clear the
// text instead of closing; Tab then accepts with the last name found.
TEST(posKeyboardForms, TheSearchAndApplyKeyboard) {
    const posscreentest::TLanguage language("Arabic");
    const std::vector<std::string> names = {"حليب طازج", "خبز عربي", "خبز فرنسي"};
    std::vector<std::string> searched, applied;
    // Finds the first name, in list order, that begins with the text: "خ" gives "خبز عربي" and not
    // "خبز فرنسي". Without a match vNameItem is left as it came, so the empty name expected for
    // "ق" comes from the form and not from here.
    const TOnSearchEvent search = [&](const std::string& vFind, bool Multi, std::string& vNameItem) {
        // The star marks a call with Multi set, so that the last check can tell the search button
        // from the search made while typing.
        searched.push_back(vFind + (Multi ? "*" : ""));
        for (const std::string& name : names)
            if (name.rfind(vFind, 0) == 0) {
                vNameItem = name;
                return;
            }
    };
    const TOnApplyEvent apply = [&](bool&, const std::string& vNameItem) { applied.push_back(vNameItem); };
    TAnswer<TposKeyboardForm> answer([&](TposKeyboardForm& vForm) {
        EXPECT_TRUE(vForm.SearchBtn.Visible());
        EXPECT_TRUE(vForm.ApplyBtn.Visible());
        EXPECT_EQ(vForm.NameItem(), "حليب طازج") << "the given text is searched first";
        // The backspace empties the "ح" given at the start; otherwise the next letter would make
        // "حخ", which begins no name.
        vForm.KeyPressed("\b");
        vForm.KeyPressed("خ");
        EXPECT_EQ(vForm.NameItem(), "خبز عربي");
        Tap(vForm.OkBtn);
        EXPECT_TRUE(vForm.Modal()) << "OK applies and the dialog stays";
        EXPECT_EQ(vForm.Text(), "");
        postest::Type(vForm, Qt::Key_unknown, "ح");
        postest::Type(vForm, Qt::Key_Return, "\r");
        EXPECT_EQ(vForm.Text(), "") << "Enter applies as well";
        postest::Type(vForm, Qt::Key_unknown, "ق");
        EXPECT_EQ(vForm.NameItem(), "") << "nothing found";
        // No name is found at this point, so this tap must not reach the apply handler: the list
        // checked below holds just the two names from OK and Enter.
        Tap(vForm.ApplyBtn);
        postest::Type(vForm, Qt::Key_Tab, "\t");
    });
    std::string name;
    EXPECT_TRUE(posKeyboardForms::ShowKeyboardForm("ح", name, "", search, apply));
    EXPECT_EQ(applied, (std::vector<std::string>{"خبز عربي", "حليب طازج"}));
    EXPECT_EQ(name, "") << "Tab returns the last name searched";

    // The search button searches many and closes on a find.
    searched.clear();
    TAnswer<TposKeyboardForm> found([&](TposKeyboardForm& vForm) {
        vForm.KeyPressed("خبز ف");
        Tap(vForm.SearchBtn);
    });
    // Without an apply handler the dialog only chooses a name, and a successful search from the
    // button ends it with true.
    EXPECT_TRUE(posKeyboardForms::ShowKeyboardForm("", name, "", search, nullptr));
    EXPECT_EQ(name, "خبز فرنسي");
    EXPECT_EQ(searched.back(), "خبز ف*");
}

// A touch on a text edit opens the keyboard over its text; a password stays
// hidden and Ctrl+V pastes; a read-only edit opens nothing.
TEST(posKeyboardForms, TheTextEditOpensTheKeyboard) {
    const posscreentest::TLanguage language("Arabic");
    TposForm host;
    host.SetBounds(0, 0, 300, 80);
    TposTextEdit edit;
    edit.SetParent(&host);
    edit.SetBounds(4, 4, 280, 40);
    edit.SetLabelCaption("الرمز");
    edit.SetPassword(true);
    edit.SetText("12");
    TBytes units = rtl::Utf8ToUtf16LEBytes("34");
    // CF_UNICODETEXT is UTF-16 text ended by a null unit, hence the two zero bytes after "34".
    units.insert(units.end(), {0, 0});
    osDesktop::Desktop().SetClipboardData(osDesktop::CF_UNICODETEXT, units);
    bool hidden = false;
    TAnswer<TposKeyboardForm> answer([&](TposKeyboardForm& vForm) {
        hidden = vForm.DisplayEdit.Password();
        EXPECT_EQ(vForm.Caption(), "الرمز");
        postest::Type(vForm, Qt::Key_V, {}, Qt::ControlModifier);
        EXPECT_EQ(vForm.Text(), "1234");
        Tap(vForm.OkBtn);
    });
    int shown = 0;
    edit.OnShowInput = [&shown] { ++shown; };
    // The whole dialog runs inside this tap, so the edit already has its new text on the next
    // lines. The pasted "34" goes after the "12" it held.
    Tap(edit);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(edit.Text(), "1234");
    EXPECT_EQ(shown, 1) << "OnShowInput after OK";
    edit.SetReadOnly(true);
    // The answer above has been used up, so a keyboard opened here would find nobody to close it;
    // the count staying at 1 shows that none was opened.
    Tap(edit);
    EXPECT_EQ(shown, 1) << "a read-only edit opens nothing";
}

TEST(posKeyboardForms, TheKeyboardPicturedInEnglishAndArabic) {
    for (const char* name : {"English", "Arabic"}) {
        SCOPED_TRACE(name);
        const posscreentest::TLanguage language(name);
        TAnswer<TposKeyboardForm> answer([&](TposKeyboardForm& vForm) {
            EXPECT_EQ(vForm.UseRightToLeftAlignment(), language.RightToLeft());
            // Picks the layout by Windows language id, 1025 for Arabic and 1033 for English, so
            // that the keys in the picture match the dialog's language.
            vForm.POSKeyboard.ChooseLanguageByID(language.RightToLeft() ? 1025 : 1033);
            const QImage picture = posscreentest::Picture(vForm, "touch-keyboard-dialog");
            kvtest::ExpectNotBlank(picture);
            // OK on the reading side.
            const bool okOnTheRight = vForm.OkBtn.Left() > vForm.CancelBtn.Left();
            EXPECT_EQ(okOnTheRight, language.RightToLeft());
            postest::Type(vForm, Qt::Key_Escape, "\x1b");
        });
        std::string text = language.RightToLeft() ? "مرحبا" : "Hello";
        TposProcessResult result;
        EXPECT_FALSE(posKeyboardForms::ShowKeyboardForm(text, result, ""));
        EXPECT_EQ(answer.Calls(), 1);
    }
}
