#include "modules/pos/tillscreen/posMessages.h"

#include "modules/pos/tillcore/tests/posTesting.h"
#include "platform/toolkit/tkForms.h"
#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <string>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// A tap on a touch button: a press and a release inside it.
void Tap(TposButton& Button) {
    Button.MouseDown(mbLeft, {}, Button.Width() / 2, Button.Height() / 2);
    Button.MouseUp(mbLeft, {}, Button.Width() / 2, Button.Height() / 2);
}

} // namespace

TEST(posMessages, TheMessageBoxAnswersItsButtons) {
    tkForms::EnsureApplication();
    bool cancelShown = false;
    std::string text;
    posMessages::SetShownHook([&](TposMessagesForm& vForm) {
        cancelShown = vForm.CancelBtn.Visible();
        text = vForm._MsgLbl.Caption();
        const QImage picture = postest::Grab(vForm);
        postest::Keep(picture, "touch-message.png");
        kvtest::ExpectNotBlank(picture);
        kvtest::ExpectLaidOut(*vForm.Widget(), true);
        Tap(vForm.OkBtn);
    });
    EXPECT_TRUE(posMessages::ShowMessage("هل تريد حذف الفاتورة رقم 1024؟", "نعم", "لا"));
    EXPECT_TRUE(cancelShown);
    EXPECT_EQ(text, "هل تريد حذف الفاتورة رقم 1024؟");

    posMessages::SetShownHook([&](TposMessagesForm& vForm) {
        cancelShown = vForm.CancelBtn.Visible();
        postest::Type(vForm, Qt::Key_Escape, "\x1b");
    });
    EXPECT_FALSE(posMessages::ShowMessage("تم الحفظ", "موافق", "", 0x2D2D2D)) << "Escape cancels";
    EXPECT_FALSE(cancelShown) << "an empty cancel caption shows only OK";
    posMessages::SetShownHook(nullptr);
}
