/*
 * Checks the code editor and its completion list: finding the token before the caret, matching
 * entries, caret columns, colours, keys and the gutter. Keys go as Qt events to the inner widget,
 * and the results are read back from the TCodeEdit around it. The tests with a list fill it
 * through Fill, whose order gives the entry indices they expect. Text is often Arabic, so that
 * columns are seen to count characters and not bytes.
 */
#include "platform/toolkit/tkCodeEdit.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvKeyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace {

class TkCodeEdit : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }

    // A key typed into the editor's widget, as the keyboard sends it.
    static void Type(TCodeEdit& Edit, int Key, const QString& Text = {}, Qt::KeyboardModifiers Modifiers = {}) {
        QKeyEvent press(QEvent::KeyPress, Key, Modifiers, Text);
        QApplication::sendEvent(Edit.Editor(), &press);
        kvtest::LetGoOfModifiers(Modifiers);
    }
    // Sends one event per UTF-16 unit with key code 0, so the editor has just the text to go by.
    static void TypeText(TCodeEdit& Edit, const QString& Text) {
        for (const QChar c : Text)
            Type(Edit, 0, QString(c));
    }
    // The order matters: row is 0, Skip 1, Sort 2, Red 3 and the Arabic cell 4. The second
    // argument is what a token is matched against, the third what goes into the text, so choosing
    // entry 2 inserts "Sort()" without the parameter.
    static void Fill(TCodeCompletion& Completion) {
        Completion.Add("object", "row", "Row.");
        Completion.Add("function", "Skip()", "Skip()");
        Completion.Add("function", "Sort(cellname: string)", "Sort()");
        Completion.Add("color", "Red", "Red");
        Completion.Add("cell", "المبلغ", "المبلغ");
    }
};

TEST_F(TkCodeEdit, TheTokenBeforeTheCaretAndItsMatches) {
    // Column is the number of characters before the caret. In "Row.Sk" at 6 the token reaches back
    // to the dot and is "Sk"; right after the dot it is empty. Column 99 in "abc" counts as the
    // end of the line. The Arabic line has 4 + 4 = 8 characters, though more bytes.
    const struct {
        const char* Line;
        Integer Column;
        const char* Token;
    } cases[] = {{"x = Ro", 6, "Ro"}, {"Row.Sk", 6, "Sk"}, {"Row.", 4, ""}, {"a(b_c", 5, "b_c"},
                 {"x = المب", 8, "المب"}, {"abc", 1, "a"}, {"abc", 99, "abc"}, {"", 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(TCodeCompletion::TokenBefore(c.Line, c.Column), c.Token);
    }
    TCodeCompletion completion;
    Fill(completion);
    EXPECT_EQ(completion.Matches("s"), (std::vector<Integer>{1, 2}));
    EXPECT_EQ(completion.Matches("SO"), (std::vector<Integer>{2}));
    EXPECT_EQ(completion.Matches(""), (std::vector<Integer>{0, 1, 2, 3, 4}));
    EXPECT_EQ(completion.Matches("المب"), (std::vector<Integer>{4}));
    EXPECT_TRUE(completion.Matches("zz").empty());
}

TEST_F(TkCodeEdit, CaretColumnsCountFromOneWithinTheLine) {
    TCodeEdit edit;
    edit.SetText("first\nالمبلغ = 1");
    edit.SetCaretXY(3, 2);
    EXPECT_EQ(edit.CaretY(), 2);
    EXPECT_EQ(edit.CaretX(), 3);
    // The text goes in after the second letter and the caret ends up behind it: 3 + 2 = 5.
    edit.SetSelText("xy");
    EXPECT_EQ(edit.Lines()[1], "الxyمبلغ = 1");
    EXPECT_EQ(edit.CaretX(), 5);
    // The line now holds 6 letters, "xy" and " = 1", 12 characters, so the last caret column is
    // 13.
    edit.SetCaretX(1000); // kept within the line
    EXPECT_EQ(edit.CaretX(), 13);
    edit.SetCaretX(0);
    EXPECT_EQ(edit.CaretX(), 1);
}

// Keywords (any case), comments, numbers, strings in both quotes and symbols
// get their colours; names that are no keyword stay plain.
TEST_F(TkCodeEdit, TheHighlighterColoursTheTokenKinds) {
    TCodeEdit edit;
    edit.SetKeywords({"if", "then", "end", "Row"});
    edit.SetCommentMarks("--", "--[[", "]]");
    edit.SetText("if row.x == 12 then s = 'a' .. \"b\" end -- note\n--[[ one\ntwo ]] y");
    const TCodeColors colors;
    const struct {
        Integer Line, Column;
        TColor Colour;
    } cases[] = {{1, 0, colors.Keyword},  {1, 3, colors.Keyword}, {1, 7, clNone},          {1, 6, colors.Symbol},
                 {1, 12, colors.Number},  {1, 24, colors.String}, {1, 31, colors.String},  {1, 39, colors.Comment},
                 {2, 0, colors.Comment},  {3, 2, colors.Comment}, {3, 7, clNone},          {1, 15, colors.Keyword}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Line) + ":" + std::to_string(c.Column));
        EXPECT_EQ(edit.HighlightAt(c.Line, c.Column), c.Colour);
    }
    // A keyword added later colours the text already there.
    EXPECT_EQ(edit.HighlightAt(1, 20), clNone);
    edit.AddKeyword("S");
    EXPECT_EQ(edit.HighlightAt(1, 20), colors.Keyword);
}

TEST_F(TkCodeEdit, CompletionNarrowsWithTheTokenAndReplacesIt) {
    TCodeEdit edit;
    Fill(edit.Completion());
    edit.SetText("x = ");
    // Column 5 is the end of "x = ", where the typing goes on.
    edit.SetCaretX(5);
    TypeText(edit, "S");
    EXPECT_FALSE(edit.CompletionVisible());
    Type(edit, Qt::Key_Space, " ", Qt::ControlModifier); // Ctrl+Space opens it
    ASSERT_TRUE(edit.CompletionVisible());
    EXPECT_EQ(edit.CompletionShown(), (std::vector<Integer>{1, 2}));
    TypeText(edit, "o"); // narrows to Sort()
    EXPECT_EQ(edit.CompletionShown(), (std::vector<Integer>{2}));
    Type(edit, Qt::Key_Backspace, "\b"); // and widens again
    EXPECT_EQ(edit.CompletionShown(), (std::vector<Integer>{1, 2}));
    TypeText(edit, "o");
    // Return puts the entry in place of the token, so "x = So" becomes "x = Sort()", and no line
    // break goes in.
    Type(edit, Qt::Key_Return);
    EXPECT_FALSE(edit.CompletionVisible());
    EXPECT_EQ(edit.Text(), "x = Sort()");

    // Typing what nothing matches closes the list; Escape closes it too.
    edit.SetText("");
    Type(edit, Qt::Key_Space, " ", Qt::ControlModifier);
    ASSERT_TRUE(edit.CompletionVisible());
    TypeText(edit, "q");
    EXPECT_FALSE(edit.CompletionVisible());
    edit.SetText("");
    Type(edit, Qt::Key_Space, " ", Qt::ControlModifier);
    Type(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit.CompletionVisible());
    EXPECT_EQ(edit.Text(), "");
}

TEST_F(TkCodeEdit, TheTriggerOpensTheListAndAnEndOfTokenCharacterCompletes) {
    TCodeEdit edit;
    Fill(edit.Completion());
    TypeText(edit, "Row.");
    ASSERT_TRUE(edit.CompletionVisible()); // "." opens it with every entry
    EXPECT_EQ(edit.CompletionShown().size(), 5u);
    // The list opens on entry 0, so two steps down reach 2 and one up returns to 1, which is
    // Skip().
    Type(edit, Qt::Key_Down);
    Type(edit, Qt::Key_Down);
    EXPECT_EQ(edit.CompletionIndex(), 2);
    Type(edit, Qt::Key_Up);
    EXPECT_EQ(edit.CompletionIndex(), 1);
    Type(edit, Qt::Key_Tab); // Tab completes too
    EXPECT_EQ(edit.Text(), "Row.Skip()");

    // "(" takes the chosen entry, then goes in itself.
    edit.SetText("");
    Type(edit, Qt::Key_Space, " ", Qt::ControlModifier);
    TypeText(edit, "Re");
    TypeText(edit, "(");
    EXPECT_EQ(edit.Text(), "Red(");
    // An entry that ends with the character takes it once.
    edit.SetText("");
    Type(edit, Qt::Key_Space, " ", Qt::ControlModifier);
    TypeText(edit, "R");
    // Sort has an r too, but matching goes from the start of the entry.
    EXPECT_EQ(edit.CompletionShown(), (std::vector<Integer>{0, 3}));
    // Entry 0 is the chosen one and its text already ends in a dot, so the result is not "Row..".
    TypeText(edit, ".");
    EXPECT_EQ(edit.Text(), "Row.");
}

TEST_F(TkCodeEdit, TabInsertsATabAndReadOnlyTypesNothing) {
    TCodeEdit edit;
    edit.SetTabWidth(4);
    // No list is open here, so the key is plain text.
    Type(edit, Qt::Key_Tab, "\t");
    EXPECT_EQ(edit.Text(), "\t");
    edit.SetReadOnly(true);
    TypeText(edit, "x");
    Type(edit, Qt::Key_Space, " ", Qt::ControlModifier);
    EXPECT_FALSE(edit.CompletionVisible());
    EXPECT_EQ(edit.Text(), "\t");
}

TEST_F(TkCodeEdit, TheGutterWidensWithTheLineNumbers) {
    TCodeEdit edit;
    edit.SetBounds(0, 0, 300, 200);
    edit.SetText("a");
    const Integer two = edit.GutterWidth();
    EXPECT_GT(two, 8);
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "x\n";
    // 150 line ends make 151 lines, so the numbers need three digits where one was enough before.
    edit.SetText(text);
    EXPECT_GT(edit.GutterWidth(), two);
    // The text starts right of the gutter.
    EXPECT_GE(edit.Editor()->viewport()->geometry().left(), edit.GutterWidth());
}

} // namespace
