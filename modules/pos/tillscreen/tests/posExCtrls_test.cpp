/*
 * Checks two edits without any dialog: the number edit's key filter, fed one key at a time, and
 * the payment edit's remainder for several pairs of text (paid) and value (due). It ends by
 * drawing the payment edit and keeping the picture.
 */
#include "modules/pos/tillscreen/posExCtrls.h"

#include "modules/pos/tillcore/tests/posTesting.h"
#include "platform/toolkit/tkForms.h"
#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

TEST(posExCtrls, NumberAndPayEdits) {
    tkForms::EnsureApplication();
    TposNumberEdit number;
    const struct {
        char16_t Key;
        bool Taken;
    } keys[] = {{u'1', true}, {u'.', true}, {u'.', false}, {u'5', true}, {u'a', false}, {u'\u0661', false}};
    for (const auto& k : keys) {
        char16_t key = k.Key;
        number.KeyPress(key);
    }
    EXPECT_EQ(number.Text(), "1.5") << "digits and one point only";

    TposForm form;
    form.SetBounds(0, 0, 320, 100);
    TposPayEditEdit pay;
    pay.SetParent(&form);
    pay.SetBounds(10, 10, 300, 70);
    pay.SetValue(rtl::StrToCurr("100"));
    pay.SetText("150");
    EXPECT_EQ(pay.Remain(), rtl::StrToCurr("50")) << "the change";
    pay.SetText("80");
    EXPECT_EQ(pay.Remain(), Currency()) << "nothing back when too little was paid";
    // The text is the largest Currency, 2^63-1 ten-thousandths. Taking off 0.0001 has to give
    // ...5806 exactly; a double has too few digits for that, so a calculation in floating point
    // would fail here.
    pay.SetText("922337203685477.5807");
    pay.SetValue(rtl::StrToCurr("0.0001"));
    EXPECT_EQ(pay.Remain(), rtl::StrToCurr("922337203685477.5806")) << "exact at the range's edge";
    pay.SetText("150");
    pay.SetValue(rtl::StrToCurr("1234.5"));
    pay.SetText("2000");
    form.Show();
    const QImage picture = postest::Grab(pay);
    postest::Keep(picture, "touch-payedit.png");
    kvtest::ExpectNotBlank(picture);
    form.Hide();
}
