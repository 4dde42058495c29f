/*
 * Drives a TMemo through its setters and reads the outcome back from the memo or from the Qt text
 * widget it exposes, with the fixture ensuring an application before each test.
 */
#include "platform/toolkit/tkMemo.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

namespace {

class TkMemo : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
};

TEST_F(TkMemo, KeepsLinesCaretAndChanges) {
    TMemo memo;
    int changes = 0;
    memo.OnChange = [&] { ++changes; };
    memo.SetText("سطر أول\nsecond line");
    EXPECT_EQ(memo.Text(), "سطر أول\nsecond line");
    EXPECT_EQ(changes, 1);
    memo.SetSelStart(7);
    EXPECT_EQ(memo.SelStart(), 7);
    memo.SetSelStart(1000); // past the end: at the end
    // Positions count characters, not UTF-8 bytes: 7 for the Arabic line, 1 for the line break and
    // 11 for the second line make 19.
    EXPECT_EQ(memo.SelStart(), 19);
    memo.SelectAll();
    EXPECT_EQ(memo.SelLength(), 19);
    memo.SetReadOnly(true);
    EXPECT_TRUE(memo.ReadOnly());
}

// The frame's strip stays free of text, and lines start on the reading side.
TEST_F(TkMemo, TheFrameInsetsTheTextAndRightToLeftAlignsItRight) {
    TMemo memo;
    memo.SetBounds(0, 0, 200, 80);
    memo.SetNCInsets({3, 4, 5, 6});
    // The insets run left, top, right, bottom, which leaves a viewport of 192 by 70.
    EXPECT_EQ(memo.Memo()->viewport()->geometry(), QRect(3, 4, 200 - 3 - 5, 80 - 4 - 6));
    memo.SetBiDiMode(bdRightToLeft);
    const QTextOption option = memo.Memo()->document()->defaultTextOption();
    EXPECT_EQ(option.textDirection(), Qt::RightToLeft);
    EXPECT_TRUE(option.alignment() & Qt::AlignRight);
}

} // namespace
