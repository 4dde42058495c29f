#include "platform/toolkit/tkCustomEdit.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>

#include <memory>
#include <string>

namespace {

std::unique_ptr<TCustomEdit> MakeNumberEdit(TBiDiMode Mode, const std::string& Text) {
    tkForms::EnsureApplication();
    auto edit = std::make_unique<TCustomEdit>();
    edit->SetBounds(0, 0, 180, 24);
    edit->SetBiDiMode(Mode);
    edit->SetTextAlignment(taRightJustify);
    edit->SetText(Text);
    return edit;
}

} // namespace

// A right-to-left edit shows an amount or a time as it shows in a
// left-to-right one, and reads words right to left still.
TEST(tkCustomEdit, NumbersReadLeftToRightInRightToLeftEdits) {
    const struct {
        std::string Text;
        bool Numeric;
    } cases[] = {
        {"-99912.8910", true}, {"10:00 AM", true},
        {"(1,250.00)", true},  {"\xD8\xA7\xD9\x84\xD9\x85\xD8\xA8\xD9\x84\xD8\xBA -50", false}, // المبلغ -50
        {"Northwind", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        auto rtl = MakeNumberEdit(bdRightToLeft, c.Text);
        EXPECT_EQ(rtl->LineEdit()->layoutDirection(), c.Numeric ? Qt::LeftToRight : Qt::RightToLeft);
        if (c.Numeric) {
            auto ltr = MakeNumberEdit(bdLeftToRight, c.Text);
            EXPECT_EQ(rtl->LineEdit()->grab().toImage(), ltr->LineEdit()->grab().toImage());
        }
    }
    // Typing a word over the number gives the edit its own direction back.
    auto edit = MakeNumberEdit(bdRightToLeft, "-5");
    edit->SetText("\xD9\x86\xD8\xB5"); // نص
    EXPECT_EQ(edit->LineEdit()->layoutDirection(), Qt::RightToLeft);
    edit->SetBiDiMode(bdLeftToRight);
    EXPECT_EQ(edit->LineEdit()->layoutDirection(), Qt::LeftToRight);
}
