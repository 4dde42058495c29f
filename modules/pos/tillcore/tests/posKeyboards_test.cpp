/*
 * Checks the on-screen keyboard: its layouts, the captions of its languages, the modifiers that
 * stay latched between taps, and the way keys are placed and pressed. TTyping joins a keyboard to
 * an edit and records both the text and the key codes it sends, as a key can send a code without
 * typing anything. Most taps call the key's Click directly; one check goes through mouse events to
 * cover press, slide and release. The steps within a test build on each other, since latches,
 * language and typed text carry over from tap to tap.
 */
#include "modules/pos/tillcore/posKeyboards.h"

#include "modules/pos/tillcore/tests/posTesting.h"
#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"
#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A keyboard 600 pixels of content wide on a form, with what it typed.
struct TTyping {
    TposForm Form;
    TposKeyboard Keyboard;
    TposEdit Edit;
    std::string Typed;
    std::vector<Word> Codes;
    // The handlers capture this, so the struct has to stay where it was built: a copied keyboard's
    // handlers would still write into the first one.
    TTyping() {
        Form.SetBounds(0, 0, 640, 300);
        Keyboard.SetParent(&Form);
        // 602 leaves 600 pixels of content. The normal layout is 60 units wide, so a unit is 10
        // pixels and a key of 4 units takes 40.
        Keyboard.SetBounds(0, 0, 602, 252);
        Edit.SetParent(&Form);
        Edit.SetBounds(0, 260, 300, 36);
        Keyboard.SetEdit(&Edit);
        Keyboard.OnButtonPress = [this](TposKeyboard*, const std::string& Value) { Typed += Value; };
        Keyboard.OnSendKey = [this](TposKeyboard*, const TposKeyInfo& Key) { Codes.push_back(Key.VirtualKey); };
        // Places the keys without showing the form, as the geometry checks read their rectangles
        // on a form that is not shown.
        Keyboard.Measure(false);
    }
    // The n-th key of that name (Shift, Ctrl and Lang come twice).
    TposCustomKeyboardKey& Key(const std::string& Name, int N = 0) {
        // N goes down on a matching name alone, because && stops before N-- on the others.
        // Key("Shift", 1) therefore passes the first Shift and returns the second. A name that is
        // not found throws and fails the test.
        for (Integer i = 0; i < Keyboard.Buttons().Count(); ++i)
            if (Keyboard.Buttons().Items(i)->Name() == Name && N-- == 0) return *Keyboard.Buttons().Items(i);
        throw Exception("no key " + Name);
    }
    void Tap(const std::string& Name) { Key(Name).Click(); }
};

} // namespace

TEST(posKeyboards, LayoutsAndLanguages) {
    tkForms::EnsureApplication();
    TposKeyboard keyboard;
    const struct {
        TposKeyboardKind Kind;
        Integer Units, Rows;
    } layouts[] = {{keyNormal, 60, 5}, {keyNumberPAD, 24, 4}, {keyNumbers, 12, 4}, {keyNumbersCalculator, 12, 5}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(int(l.Kind));
        keyboard.SetKind(l.Kind);
        EXPECT_EQ(keyboard.Buttons().Units(), l.Units);
        EXPECT_EQ(keyboard.Buttons().Rows(), l.Rows);
        // Adds up the key sizes by row. A row that fell short of the units or went over them would
        // leave the right edge uneven.
        std::map<Integer, Integer> rows;
        for (Integer i = 0; i < keyboard.Buttons().Count(); ++i)
            rows[keyboard.Buttons().Items(i)->Row()] += keyboard.Buttons().Items(i)->Size();
        for (const auto& [row, units] : rows)
            EXPECT_EQ(units, l.Units) << "row " << row << " sums to the layout's units";
    }
    keyboard.SetKind(keyNormal);
    EXPECT_NE(keyboard.Buttons().Find("123"), nullptr);
    // The switch changes the set of keys, so the keys are looked up again by name after it.
    keyboard.SetMultiPAD(false);
    EXPECT_EQ(keyboard.Buttons().Find("123"), nullptr);
    EXPECT_NE(keyboard.Buttons().Find("Esc"), nullptr) << "Esc where 123 was";

    TposKeyLanguage* arabic = keyboard.Languages().FindByShortName("ar");
    ASSERT_NE(arabic, nullptr) << "short names ignore case";
    EXPECT_EQ(arabic->Name(), "Arabic");
    // A caption can be longer than one character: Shift with T gives lam followed by alef with
    // hamza below. The brackets show that a key named "[" need not type "[".
    const struct {
        const char* Key;
        const char* Shift;
    } shifted[] = {{"T", "\u0644\u0625"}, {"H", "\u0623"}, {"D", "]"}, {"F", "["}, {"[", "<"}, {"]", ">"}};
    for (const auto& s : shifted) {
        SCOPED_TRACE(s.Key);
        ASSERT_NE(arabic->Find(s.Key), nullptr);
        EXPECT_EQ(arabic->Find(s.Key)->ShiftCaption(), s.Shift);
    }
    EXPECT_EQ(arabic->Find("q")->NormalCaption(), "\u0636") << "key names ignore case";
}

TEST(posKeyboards, ModifiersLatchAndTheEditTakesTheText) {
    tkForms::EnsureApplication();
    TTyping t;
    // A tap on Shift latches it for the next key, so it need not be held down. Caps stays on until
    // it is tapped again.
    t.Tap("Shift");
    t.Tap("Q");
    EXPECT_EQ(t.Typed, "Q");
    EXPECT_TRUE(t.Keyboard.ShiftState().Empty()) << "shift is released after one key";
    t.Tap("Caps");
    t.Tap("Shift");
    t.Tap("Q");
    EXPECT_EQ(t.Typed, "Qq") << "caps and shift cancel out";
    EXPECT_EQ(t.Keyboard.ShiftState(), TposShiftStates{pssCapsLock}) << "caps lock stays";
    // Turns caps off again so that no state is left for the steps below, and leaves its own code,
    // 20, as the last one recorded.
    t.Tap("Caps");
    EXPECT_EQ(t.Edit.Text(), "Qq");
    EXPECT_EQ(t.Codes.back(), 20) << "every key sends its code";

    osDesktop::Desktop().EmptyClipboard();
    // CF_UNICODETEXT holds UTF-16 text closed by a zero unit. The three letters take 6 bytes, and
    // the two zero bytes make 8.
    TBytes units = rtl::Utf8ToUtf16LEBytes("سكر");
    units.push_back(0);
    units.push_back(0);
    osDesktop::Desktop().SetClipboardData(osDesktop::CF_UNICODETEXT, units);
    t.Tap("Ctrl");
    t.Tap("V");
    EXPECT_EQ(t.Edit.Text(), "Qqسكر") << "Ctrl latched with V pastes";
    EXPECT_TRUE(t.Keyboard.ShiftState().Empty()) << "and Ctrl is released";
    // The letter removed takes two bytes in UTF-8, so backspace has to drop a whole character and
    // not one byte.
    t.Tap("<-");
    EXPECT_EQ(t.Edit.Text(), "Qqسك") << "backspace removes the last character";
    t.Tap("Ctrl");
    t.Tap("<-");
    EXPECT_EQ(t.Edit.Text(), "") << "Ctrl with backspace empties the edit";

    // A password edit copies nothing with Ctrl latched and C.
    t.Edit.SetText("1234");
    t.Edit.SetPassword(true);
    // The text pasted earlier is still on the clipboard; it is cleared so that an empty result can
    // mean that nothing was copied.
    osDesktop::Desktop().EmptyClipboard();
    t.Tap("Ctrl");
    t.Tap("C");
    EXPECT_EQ(osDesktop::Desktop().ClipboardText(), "");
    EXPECT_EQ(t.Edit.Text(), "1234");
}

TEST(posKeyboards, LanguagesAndTheKeysGeometry) {
    tkForms::EnsureApplication();
    TTyping t;
    EXPECT_EQ(t.Keyboard.GetNextLanguage(), "AR") << "the language key reads AR in English";
    t.Keyboard.ChooseLanguageByID(1025);
    EXPECT_EQ(t.Keyboard.CurrentLanguage(), "AR");
    EXPECT_EQ(t.Keyboard.GetNextLanguage(), "EN") << "and EN in Arabic";
    // An ID can leave the language as it was: after 2057 it is still Arabic, and H types a plain
    // alef.
    t.Keyboard.ChooseLanguageByID(2057);
    EXPECT_EQ(t.Keyboard.CurrentLanguage(), "AR") << "2057 changes nothing";
    t.Tap("H");
    EXPECT_EQ(t.Typed, "\u0627");
    // SetCurrentLanguage takes a name that is not in the list. The keys then have no captions to
    // type, but their names and codes do not depend on the language.
    t.Keyboard.SetCurrentLanguage("XX");
    t.Typed.clear();
    t.Tap("H");
    EXPECT_EQ(t.Typed, "") << "a language not in the list types nothing";
    EXPECT_EQ(t.Key("H").DisplayText(), "H") << "and shows the key's name";
    EXPECT_EQ(t.Codes.back(), 72) << "but still sends the code";
    t.Tap("Lang");
    EXPECT_EQ(t.Keyboard.CurrentLanguage(), "XX") << "the next of an unknown language is itself";
    // The Lang key cannot leave an unknown language, so a known one is chosen by name, here in
    // lower case.
    t.Keyboard.ChooseLanguageByName("english");
    EXPECT_EQ(t.Keyboard.CurrentLanguage(), "EN");

    ASSERT_EQ(t.Keyboard.GetContentRect().Width(), 600);
    EXPECT_EQ(t.Key("1").BoundsRect().Width() + 1, 40) << "a 4-unit key: 39 drawn plus the gap";
    for (Integer i = 1; i < t.Keyboard.Buttons().Count(); ++i) {
        const TposCustomKeyboardKey* key = t.Keyboard.Buttons().Items(i - 1);
        // A change of row between neighbours marks the earlier key as the last of its row.
        if (t.Keyboard.Buttons().Items(i)->Row() != key->Row()) {
            EXPECT_EQ(key->BoundsRect().Right, t.Keyboard.GetContentRect().Right) << "each row ends at the edge";
        }
    }
    // A press on one key, a slide to another and a release click the first.
    const TRect q = t.Key("Q").BoundsRect();
    const TRect w = t.Key("W").BoundsRect();
    t.Keyboard.ChooseLanguageByShortName("EN");
    t.Typed.clear();
    // 3 pixels in from the corner falls on the key itself and not in the gap between keys.
    t.Keyboard.MouseDown(mbLeft, {}, q.Left + 3, q.Top + 3);
    t.Keyboard.MouseMove({ssLeft}, w.Left + 3, w.Top + 3);
    t.Keyboard.MouseUp(mbLeft, {}, w.Left + 3, w.Top + 3);
    EXPECT_EQ(t.Typed, "q");
}

TEST(posKeyboards, TheKeyboardPicturedInEnglishAndArabic) {
    tkForms::EnsureApplication();
    for (bool arabic : {false, true}) {
        TTyping t;
        // The direction is set on the form and the language on the keyboard; the two are
        // independent, so the Arabic picture needs both.
        t.Form.SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        if (arabic) t.Keyboard.ChooseLanguageByID(1025);
        t.Form.Show();
        const QImage picture = postest::Grab(t.Keyboard);
        postest::Keep(picture, arabic ? "touch-keyboard-ar.png" : "touch-keyboard-en.png");
        kvtest::ExpectNotBlank(picture);
        t.Form.Hide();
    }
}
