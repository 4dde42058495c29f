/*
 * Opens the picker through DoSelectStuff and through the select box, and answers it with a TAnswer
 * while the call blocks. Filtering opens a second dialog, the keyboard, on top of the picker, so
 * two answers are then alive at once, each waiting for its own form class. The checks cover
 * layout, paging, filtering and what the caller gets back when a text is picked or the picker is
 * cancelled.
 */
#include "modules/pos/tillscreen/posSelectStuffs.h"

#include "modules/pos/tillscreen/posKeyboardForms.h"
#include "modules/pos/tillscreen/tests/posScreenTesting.h"
#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <string>

using posscreentest::TAnswer;
using posscreentest::Tap;

namespace {

// Twenty goods: more than a page of buttons.
const TStringList& Goods() {
    // Filled by the first call and shared by the tests after that. The order counts: they expect
    // "حليب طازج" at index 1 and "شاي أخضر" at index 7.
    static TStringList goods;
    if (goods.Count() == 0)
        for (const char* name :
             {"خبز عربي", "حليب طازج", "جبن أبيض", "زيت زيتون", "عسل سدر",   "تمر خلاص", "قهوة عربية",
              "شاي أخضر", "أرز بسمتي", "سكر ناعم", "ملح بحري",  "ماء معدني", "لبن رائب", "زبدة بلدية",
              "بيض بلدي", "عدس أحمر",  "فول مدمس", "طحينة",     "دقيق أبيض", "Milk 1L"})
            goods.Add(name);
    return goods;
}

// The filter typed on the keyboard the filter edit opens.
void Filter(TposSelectStuffsForm& vForm, const std::string& vText) {
    // Runs inside the picker's own answer. It has to exist before the filter edit is touched,
    // because that touch returns only when the keyboard has closed and the filter is applied.
    TAnswer<TposKeyboardForm> keyboard([&](TposKeyboardForm& vKeyboard) {
        vKeyboard.SetText(vText);
        Tap(vKeyboard.OkBtn);
    });
    Tap(vForm.FilterEdit);
    EXPECT_EQ(keyboard.Calls(), 1);
}

} // namespace

// The texts become buttons a third of the picker wide, paged; the filter
// keeps those holding its text (case respected); a touch picks one.
TEST(posSelectStuffs, ThePickerFiltersPagesAndPicks) {
    for (const char* name : {"English", "Arabic"}) {
        SCOPED_TRACE(name);
        const posscreentest::TLanguage language(name);
        TAnswer<TposSelectStuffsForm> pictured([&](TposSelectStuffsForm& vForm) {
            const QImage picture = posscreentest::Picture(vForm, "touch-picker");
            kvtest::ExpectNotBlank(picture);
            TRect first;
            ASSERT_TRUE(vForm.Stuffs.GetItemRect(0, first));
            // Reading right to left, the first button touches the right edge of the inner area;
            // reading left to right, it must not.
            EXPECT_EQ(first.Right == vForm.Stuffs.GetInnerRect().Right, language.RightToLeft())
                << "the first button on the reading side";
            Tap(vForm.CancelBtn);
        });
        std::string text;
        EXPECT_FALSE(posSelectStuffs::DoSelectStuff(Goods(), text));
    }
    const posscreentest::TLanguage language("Arabic");
    TAnswer<TposSelectStuffsForm> answer([](TposSelectStuffsForm& vForm) {
        ASSERT_EQ(vForm.Stuffs.Count(), 20);
        EXPECT_EQ(vForm.Stuffs.ItemIndex(), 0) << "the first button is current";
        vForm.Stuffs.Measure(false);
        TRect first;
        ASSERT_TRUE(vForm.Stuffs.GetItemRect(0, first));
        // Two pixels of play allow for a width that does not divide evenly by three.
        EXPECT_NEAR(first.Width(), vForm.Stuffs.GetInnerRect().Width() / 3, 2);
        Tap(vForm.ItemsNextBtn);
        EXPECT_GT(vForm.Stuffs.TopIndex(), 0) << "the next page";
        Tap(vForm.ItemsPriorBtn);
        EXPECT_EQ(vForm.Stuffs.TopIndex(), 0);
        Filter(vForm, "عربي");
        // "خبز عربي" and "قهوة عربية" both contain the text, so the filter looks anywhere in a
        // name and not only at its start.
        EXPECT_EQ(vForm.Stuffs.Count(), 2);
        Filter(vForm, "milk");
        EXPECT_EQ(vForm.Stuffs.Count(), 0) << "the case counts";
        Filter(vForm, "Milk");
        ASSERT_EQ(vForm.Stuffs.Count(), 1);
        // An empty filter brings all the goods back, so index 1 below is again the second of the
        // full list.
        Filter(vForm, "");
        ASSERT_TRUE(vForm.Stuffs.GetItemRect(1, first));
        // The touch alone closes the picker with its text; no OK follows.
        vForm.Stuffs.MouseDown(mbLeft, {}, first.Left + 5, first.Top + 5);
        vForm.Stuffs.MouseUp(mbLeft, {}, first.Left + 5, first.Top + 5);
    });
    std::string text;
    EXPECT_TRUE(posSelectStuffs::DoSelectStuff(Goods(), text));
    EXPECT_EQ(text, "حليب طازج");

    TAnswer<TposSelectStuffsForm> nothing([](TposSelectStuffsForm& vForm) {
        Filter(vForm, "لا شيء");
        EXPECT_EQ(vForm.Stuffs.Count(), 0) << "a filter matching nothing leaves no buttons";
        Tap(vForm.CancelBtn);
    });
    // Preset so that the last check shows a cancel leaving the caller's text alone.
    text = "kept";
    EXPECT_FALSE(posSelectStuffs::DoSelectStuff(Goods(), text));
    EXPECT_EQ(text, "kept");
}

// The select box's button opens the picker: a text chosen selects its item,
// a cancelled picker keeps the item.
TEST(posSelectStuffs, TheTextSelectBoxPicksItsItem) {
    const posscreentest::TLanguage language("Arabic");
    TposForm host;
    host.SetBounds(0, 0, 300, 80);
    TposTextSelectBox box;
    box.SetParent(&host);
    box.SetBounds(4, 4, 280, 40);
    box.SetItems(Goods());
    box.SetItemIndex(2);
    TAnswer<TposSelectStuffsForm> cancelled([](TposSelectStuffsForm& vForm) { Tap(vForm.CancelBtn); });
    box.ButtonClick();
    EXPECT_EQ(box.ItemIndex(), 2);
    // Choosing is by text, and the box has to find the item that carries it: index 7, moved from
    // the 2 that the cancelled picker left in place.
    TAnswer<TposSelectStuffsForm> chosen([](TposSelectStuffsForm& vForm) { vForm.Choose("شاي أخضر"); });
    box.ButtonClick();
    EXPECT_EQ(box.ItemIndex(), 7);
    EXPECT_EQ(box.Text(), "شاي أخضر");
}
