/*
 * Opens the message box in both languages and answers it from a TAnswer while ShowMessage blocks.
 * OK has to return true and Escape false, and the captions given decide which buttons appear. The
 * values noted inside the answer are checked after the call.
 */
#include "modules/pos/tillscreen/posMessages.h"

#include "modules/pos/tillscreen/tests/posScreenTesting.h"
#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <string>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its name, hence the C linkage. Leaks whose stack does
    // not pass through that library are still reported.
    return "leak:libfontconfig.so\n";
}

using posscreentest::TAnswer;
using posscreentest::Tap;

TEST(posMessages, TheMessageBoxAnswersItsButtons) {
    for (const char* name : {"Arabic", "English"}) {
        SCOPED_TRACE(name);
        const posscreentest::TLanguage language(name);
        bool cancelShown = false;
        std::string text;
        TAnswer<TposMessagesForm> tapped([&](TposMessagesForm& vForm) {
            cancelShown = vForm.CancelBtn.Visible();
            text = vForm._MsgLbl.Caption();
            const QImage picture = posscreentest::Picture(vForm, "touch-message");
            kvtest::ExpectNotBlank(picture);
            kvtest::ExpectLaidOut(*vForm.Widget(), language.RightToLeft());
            EXPECT_EQ(vForm.OkBtn.Left() > vForm.CancelBtn.Left(), language.RightToLeft()) << "OK on the reading side";
            Tap(vForm.OkBtn);
        });
        EXPECT_TRUE(posMessages::ShowMessage("هل تريد حذف الفاتورة رقم 1024؟", "نعم", "لا"));
        EXPECT_TRUE(cancelShown);
        EXPECT_EQ(text, "هل تريد حذف الفاتورة رقم 1024؟");
    }
    const posscreentest::TLanguage language("Arabic");
    // Starts as the opposite of what is expected, as in the loop above, so an answer that never
    // ran cannot pass for a hidden button.
    bool cancelShown = true;
    TAnswer<TposMessagesForm> escaped([&](TposMessagesForm& vForm) {
        cancelShown = vForm.CancelBtn.Visible();
        postest::Type(vForm, Qt::Key_Escape, "\x1b");
    });
    EXPECT_FALSE(posMessages::ShowMessage("تم الحفظ", "موافق", "", 0x2D2D2D)) << "Escape cancels";
    EXPECT_FALSE(cancelShown) << "an empty cancel caption shows only OK";
}
