/*
 * Tests the recent-SQL viewer on the process-wide log, which the fixture empties before and after
 * each test. Activation is simulated by reporting the form to tkAppEvents, and this is what makes
 * the viewer read the log. The tests then compare the text, the caret, the highlight colours and
 * the panels' places. Each test frees its form, and the active form is reset to null afterwards.
 */
#include "core/users/RecentSQLViewer.h"

#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvPictureChecks.h"
#include <gtest/gtest.h>

#include <QImage>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// The comparison with the editor's text leaves carriage returns out of account.
std::string WithoutCR(std::string Text) {
    std::erase(Text, '\r');
    return Text;
}

class RecentSQLViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        prmSQL::SQLRecent().ClearLog();
    }
    void TearDown() override {
        prmSQL::SQLRecent().ClearLog();
        tkAppEvents::ActiveFormChanged(nullptr);
        Application()->SetBiDiMode(bdLeftToRight);
    }
    // The caret's place in the editor's text (UTF-16 units).
    static int Caret(const TRecentSQLViewerForm& Form) { return Form.SynEdit.Editor()->textCursor().position(); }
    // Qt counts the closing paragraph mark as a character, so an empty document has a count of 1
    // and a length of 0.
    static int Length(const TRecentSQLViewerForm& Form) {
        return Form.SynEdit.Editor()->document()->characterCount() - 1;
    }
};

} // namespace

TEST_F(RecentSQLViewerTest, AnEmptyLogGivesAnEmptyReadOnlyEditor) {
    TRecentSQLViewerForm* form = ShowRecentSQL();
    ASSERT_NE(form, nullptr);
    tkAppEvents::ActiveFormChanged(form);
    // Showing and activating together must read the log once, not twice.
    EXPECT_EQ(form->ReloadCount(), 1);
    EXPECT_EQ(form->SynEdit.Text(), "");
    EXPECT_TRUE(form->SynEdit.ReadOnly());
    EXPECT_EQ(Caret(*form), 0);
    EXPECT_EQ(form->Caption(), "خيارات");
    EXPECT_EQ(form->SynEdit.TabWidth(), 2);
    EXPECT_EQ(form->SynEdit.RightEdge(), 255);
    EXPECT_EQ(form->CloseAction(), caFree) << "closing releases the window";
    Application()->FreeForm(form);
}

TEST_F(RecentSQLViewerTest, ActivatingItAgainShowsNewStatementsWithTheCaretAtTheEnd) {
    TRecentSQLViewerForm* form = ShowRecentSQL();
    tkAppEvents::ActiveFormChanged(form);
    prmSQL::RecentSQL("select BilID, BilNumber from Bills where BilID = 9007199254740993");
    EXPECT_EQ(form->SynEdit.Text(), "") << "nothing changes while the window stays active";

    // Another form has to become active in between, so that reporting the viewer again is a real
    // change.
    TCustomForm other;
    tkAppEvents::ActiveFormChanged(&other);
    prmSQL::RecentSQL("update Accounts set AccName = 'صندوق الفرع الرئيسي' where AccID = 12");
    tkAppEvents::ActiveFormChanged(form);
    EXPECT_EQ(form->ReloadCount(), 2);
    const std::string text = form->SynEdit.Text();
    EXPECT_NE(text.find("9007199254740993"), std::string::npos);
    EXPECT_NE(text.find("صندوق الفرع الرئيسي"), std::string::npos);
    EXPECT_EQ(text, WithoutCR(prmSQL::SQLRecent().GetAsString()));
    EXPECT_GT(Caret(*form), 0);
    EXPECT_EQ(Caret(*form), Length(*form)) << "the newest statements are in view";

    const std::vector<std::string> lines = form->SynEdit.Lines();
    Integer keywordLine = 0;
    // Keeps the last match as a line number counted from 1; 0 means that no line was found.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].starts_with("update")) keywordLine = Integer(i + 1);
    ASSERT_GT(keywordLine, 0);
    EXPECT_EQ(form->SynEdit.HighlightAt(keywordLine, 0), clNavy) << "keywords in navy";
    // Columns count from 0: "update " fills 0 to 6, so 7 is the first letter of the table's name.
    EXPECT_EQ(form->SynEdit.HighlightAt(keywordLine, 7), clMaroon) << "identifiers in maroon";
    // The first statement starts four lines above the second in the log's layout; the ASSERT below
    // stops the test if that changes.
    const Integer selectLine = keywordLine - 4;
    ASSERT_TRUE(lines[size_t(selectLine - 1)].starts_with("select BilID")) << lines[size_t(selectLine - 1)];
    // The number starts at column 49, so 50 is its second digit.
    EXPECT_EQ(form->SynEdit.HighlightAt(selectLine, 50), clRed) << "numbers in red";
    Application()->FreeForm(form);
}

TEST_F(RecentSQLViewerTest, TheViewerIsDrawnInBothDirections) {
    prmSQL::RecentSQL("select MatName, Sum(BitQuantity) from BillItems where MatName like 'حليب%' group by MatName");
    prmSQL::RecentSQL("-- the stock of the branch\nselect 42");
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TRecentSQLViewerForm* form = ShowRecentSQL();
        // The constructor fixes the form to right to left, so the direction is set on the form
        // itself; this also places the status panels again.
        form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        tkAppEvents::ActiveFormChanged(form);
        const QImage image = form->Widget()->grab().toImage();
        kvtest::ExpectNotBlank(image);
        kvtest::ExpectShownCaption(*form->Widget());
        ASSERT_TRUE(image.save(
            QString::fromStdString(::testing::TempDir() + "RecentSQLViewer_" + (rtl ? "rtl" : "ltr") + ".png")));
        EXPECT_GT(form->SynEdit.GutterWidth(), 0) << "line numbers";
        EXPECT_EQ(form->StatusPanels[2].Width(), 300);
        EXPECT_EQ(form->StatusPanels[0].Left() > form->StatusPanels[1].Left(), rtl) << "panels from the reading side";
        Application()->FreeForm(form);
        tkAppEvents::ActiveFormChanged(nullptr);
    }
}
