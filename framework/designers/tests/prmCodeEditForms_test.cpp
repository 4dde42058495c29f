// The report script editor: the three scripts and how their texts reach the
// report, the completion and snippet lists from the design, snippet
// insertion, the compile check of OK, and the window in both directions.

#include "framework/designers/prmCodeEditForms.h"

#include "framework/designers/tests/pmrDesignTesting.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvPictureChecks.h"
#include <gtest/gtest.h>

#include <QImage>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes the place of the message box so that no window opens and waits for an answer. Only
// msgkError messages are kept; other kinds are answered with mrOk and leave no trace, so a count
// of Errors counts errors alone.
class TErrorBoxer : public IMsgBoxer {
public:
    std::vector<std::string> Errors;
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind Kind, Integer) override {
        if (Kind == msgkError) Errors.push_back(Msg);
        return mrOk;
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
};

// Each test starts from three detail cells, two with an alias and one without, because completion
// and snippets treat the two sorts differently. The form exists after SetUp but has no report yet:
// a test calls SetReport itself, after adding any scripts it wants stored beforehand.
class prmCodeEditForms : public ::testing::Test {
protected:
    void SetUp() override {
        // Widgets can only be created once the application object exists, so this comes before the
        // form.
        tkForms::EnsureApplication();
        FBoxer = std::make_shared<TErrorBoxer>();
        // The fixture keeps its own share of the boxer, which lets a test read Errors after the
        // form has reported through MsgBox().
        prmClasses::MsgBox()->SetMsgBoxer(FBoxer);
        FReport = MakeDesignReport();
        TpmrDesignCell* name = FReport->AddCell(FReport->Detail, 0, "Name");
        name->SetAlias("CustomerName");
        FReport->AddCell(FReport->Detail, 0, "Amount"); // no alias
        TpmrDesignCell* due = FReport->AddCell(FReport->Detail, 1, "Due");
        due->SetAlias("تاريخ_الاستحقاق");
        FForm = std::make_unique<TCodeEditForm>();
    }
    void TearDown() override {
        // The form goes first because it was given a plain pointer to the report by SetReport.
        FForm.reset();
        FReport.reset();
        prmClasses::FinalizeMsgBox();
    }

    // Names in the order of the collection, which is the order of adding and not that of the
    // form's list.
    std::vector<std::string> CodeNames() const {
        std::vector<std::string> names;
        for (Integer i = 0; i < FReport->Codes()->Count(); ++i)
            names.push_back(FReport->Codes()->Items(i)->Name());
        return names;
    }
    std::string Code(const std::string& Name) const {
        const TpmrCodeCollectionItem* item = FReport->Codes()->Find(Name);
        // The marker keeps a script that was never added apart from one stored as empty text.
        return item != nullptr ? item->Code() : "<missing>";
    }
    static bool HasSnippet(const TCodeEditForm& Form, const std::string& Text) {
        for (const TCodeEditForm::TSnippet& snippet : Form.Snippets())
            if (snippet.Text == Text) return true;
        return false;
    }
    // Searches by the inserted text, not by the description. The result points into the editor's
    // own list, so it must not be kept across a change of that list.
    static const TCodeCompletionItem* Entry(TCodeEditForm& Form, const std::string& Insert) {
        for (const TCodeCompletionItem& item : Form.SynEdit.Completion().Items())
            if (item.Insert == Insert) return &item;
        return nullptr;
    }

    std::shared_ptr<TErrorBoxer> FBoxer;
    std::unique_ptr<TDesignTestReport> FReport;
    // Declared after FReport, so that it is also destroyed before it if TearDown has not run to
    // its end.
    std::unique_ptr<TCodeEditForm> FForm;
};

TEST_F(prmCodeEditForms, TheScriptsAreAddedAsTheyAreVisitedAndSwitchingStoresTheText) {
    TprmCustomListBox& sections = FForm->SectionList();
    ASSERT_EQ(sections.Count(), 3);
    EXPECT_EQ(sections.Items()->Items(0)->Name(), "Details");
    EXPECT_EQ(sections.Items()->Items(1)->Name(), "Start");
    EXPECT_EQ(sections.Items()->Items(2)->Name(), "Finish");
    EXPECT_EQ(sections.Items()->Items(0)->Text(), "التفاصيل");
    EXPECT_EQ(FForm->CurName(), "Details");

    // Showing a script is enough to add it: Details is in the collection at once, with empty text,
    // while Start and Finish are not there until they are chosen.
    FForm->SetReport(FReport.get());
    EXPECT_EQ(FForm->SynEdit.Text(), "");
    EXPECT_EQ(CodeNames(), (std::vector<std::string>{"Details"}));
    FForm->SynEdit.SetText("  Color = Red\n");
    // The index is a row of the list, where Finish is third. In the collection it becomes second,
    // since Start has not been visited.
    sections.ChangeItemIndex(2, true, true); // Finish
    EXPECT_EQ(FForm->CurName(), "Finish");
    // Leaving the script stored it, with the two leading spaces and the final line break cut off.
    EXPECT_EQ(Code("Details"), "Color = Red");
    EXPECT_EQ(CodeNames(), (std::vector<std::string>{"Details", "Finish"}));
    FForm->SynEdit.SetText("Sort('Amount')");
    sections.ChangeItemIndex(1, true, true); // Start
    EXPECT_EQ(CodeNames(), (std::vector<std::string>{"Details", "Finish", "Start"}));
    EXPECT_EQ(Code("Finish"), "Sort('Amount')");
    sections.ChangeItemIndex(0, true, true);
    // Coming back loads the stored text, so the spaces typed at first are gone from the editor
    // too.
    EXPECT_EQ(FForm->SynEdit.Text(), "Color = Red");
}

TEST_F(prmCodeEditForms, SaveTrimsTheScriptAndABlankOneIsStoredEmpty) {
    FForm->SetReport(FReport.get());
    // Only the two ends are trimmed. In the last case the leading tab and the trailing space and
    // line break go, while the inner line breaks and the indent before Skip() stay.
    const struct {
        const char* Typed;
        const char* Stored;
    } cases[] = {{"  \n\t \r\n  ", ""}, {"\n\nSkip()\n\n", "Skip()"}, {"\tif Row.Amount > 0 then\n  Skip()\nend \n",
                                                                        "if Row.Amount > 0 then\n  Skip()\nend"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        FForm->SynEdit.SetText(c.Typed);
        // Save stores into the script on show without a change of section, here Details each time.
        FForm->Save();
        EXPECT_EQ(Code("Details"), c.Stored);
    }
}

TEST_F(prmCodeEditForms, CompletionAndSnippetsComeFromTheFixedEntriesAndTheDesign) {
    FForm->SetReport(FReport.get());
    const std::vector<TCodeCompletionItem>& items = FForm->SynEdit.Completion().Items();
    // Seven fixed entries, nine colours and three cells give 19, in that order: indexes 0 to 6, 7
    // to 15 and 16 to 18. The table below checks the first and last colour, so a shifted group is
    // noticed.
    ASSERT_EQ(items.size(), 7u + 9u + 3u);
    const struct {
        size_t Index;
        const char* Kind;
        const char* Description;
        // What is inserted can differ from what is listed: Sort(cellname: string) puts in just
        // Sort().
        const char* Insert;
    } fixed[] = {{0, "object", "row", "Row."},
                 {2, "function", "Skip()", "Skip()"},
                 {3, "function", "Sort(cellname: string)", "Sort()"},
                 {6, "variable", "Accept: boolean", "Accept="},
                 {7, "color", "Red", "Red"},
                 {15, "color", "Lime", "Lime"},
                 {16, "cell", "CustomerName", "CustomerName"},
                 {17, "cell", "Amount", "Amount"},
                 {18, "cell", "تاريخ_الاستحقاق", "تاريخ_الاستحقاق"}};
    for (const auto& f : fixed) {
        SCOPED_TRACE(f.Insert);
        EXPECT_EQ(items[f.Index].Kind, f.Kind);
        EXPECT_EQ(items[f.Index].Description, f.Description);
        EXPECT_EQ(items[f.Index].Insert, f.Insert);
    }
    // The cell without alias completes under its layout's name, and is no snippet.
    EXPECT_NE(Entry(*FForm, "Amount"), nullptr);
    // Keywords match whatever their case, as the cell is named Amount. The cells of the design are
    // keywords as well as the fixed names.
    EXPECT_TRUE(FForm->SynEdit.IsKeyword("amount"));
    EXPECT_TRUE(FForm->SynEdit.IsKeyword("Accept"));
    EXPECT_TRUE(HasSnippet(*FForm, "Row.CustomerName"));
    EXPECT_TRUE(HasSnippet(*FForm, "'CustomerName'"));
    EXPECT_TRUE(HasSnippet(*FForm, "Row.تاريخ_الاستحقاق"));
    EXPECT_FALSE(HasSnippet(*FForm, "Row.Amount"));
    EXPECT_FALSE(HasSnippet(*FForm, "'Amount'"));
    // 8 fixed, a gap, two row values, a gap, two names, a gap, 9 colours.
    ASSERT_EQ(FForm->Snippets().size(), 8u + 1 + 2 + 1 + 2 + 1 + 9);
    // The fixed snippets fill indexes 0 to 7, so 8 is the first gap, an entry with empty text.
    EXPECT_EQ(FForm->Snippets()[5].Text, "Cells[|]");
    EXPECT_EQ(FForm->Snippets()[8].Text, "");
    EXPECT_EQ(FForm->Snippets().back().Text, "Lime");
    // Gaps take a row too, so a row number in the list is also an index into Snippets().
    EXPECT_EQ(FForm->KeyList().Count(), Integer(FForm->Snippets().size()));

    // Completing a cell name in the editor.
    FForm->SynEdit.SetText("x = Row.Cus");
    // Columns count from 1: the text has 11 characters, and 12 is the place behind the last one.
    FForm->SynEdit.SetCaretX(12);
    FForm->SynEdit.ShowCompletion();
    ASSERT_TRUE(FForm->SynEdit.CompletionVisible());
    FForm->SynEdit.CompleteSelected();
    // Only the part after the dot is replaced; Row. stays and Cus becomes CustomerName.
    EXPECT_EQ(FForm->SynEdit.Text(), "x = Row.CustomerName");
}

TEST_F(prmCodeEditForms, SnippetsLeaveTheCaretAtTheBarOrBeforeTheirLastCharacter) {
    FForm->SetReport(FReport.get());
    const struct {
        const char* Snippet;
        const char* Text;
        // Columns count from 1 and the caret stands before the character of its column. Cells[|]
        // loses its bar and gives 11 characters with the caret at 11, between the brackets.
        // Without a bar it goes before the last character: Red ends at column 7 and the caret
        // stands before the d. Empty text, as in a gap, changes nothing.
        Integer CaretX;
    } cases[] = {{"Cells[|]", "x = Cells[]", 11}, {"Red", "x = Red", 7},       {"Skip()", "x = Skip()", 10},
                 {"Sort(|)", "x = Sort()", 10},   {"'CustomerName'", "x = 'CustomerName'", 18}, {"", "x = ", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Snippet);
        FForm->SynEdit.SetText("x = ");
        FForm->SynEdit.SetCaretX(5);
        FForm->InsertSnippet(c.Snippet);
        EXPECT_EQ(FForm->SynEdit.Text(), c.Text);
        EXPECT_EQ(FForm->SynEdit.CaretX(), c.CaretX);
    }
    // A double click on a listed snippet replaces the selection.
    FForm->SynEdit.SetText("a = old");
    QTextCursor cursor = FForm->SynEdit.Editor()->textCursor();
    // Positions count from 0 here, so 4 to 7 covers old. The first call sets the anchor and the
    // second moves only the end.
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection takes effect only when it is set back.
    FForm->SynEdit.Editor()->setTextCursor(cursor);
    FForm->KeyList().ChangeItemIndex(5, true, true);
    EXPECT_EQ(FForm->DescLabel.Caption(), "Cells[1] to access cells by index number");
    FForm->KeyList().DblClick();
    EXPECT_EQ(FForm->SynEdit.Text(), "a = Cells[]");
    EXPECT_EQ(FForm->SynEdit.CaretX(), 11);
}

TEST_F(prmCodeEditForms, OkWithASyntaxErrorKeepsTheWindowAndShowsTheError) {
    // This script lacks its closing bracket and is never shown in the editor, so the error proves
    // that OK compiles the stored scripts and not just the visible one.
    FReport->Codes()->Add("Finish", "Sort('Amount'");
    FForm->SetReport(FReport.get());
    FForm->SynEdit.SetText("if Row.Amount > 0 then Skip() end");
    FForm->Show();
    // Called directly on a window that is not modal, so ModalResult can be read afterwards: mrNone
    // means that OK was refused.
    FForm->OkClick();
    EXPECT_TRUE(FForm->Visible());
    EXPECT_EQ(FForm->ModalResult(), mrNone);
    ASSERT_EQ(FBoxer->Errors.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks the script
    // name and line and leaves the rest of the message open.
    EXPECT_EQ(FBoxer->Errors[0].rfind("Finish:2:", 0), 0u) << FBoxer->Errors[0];
    // The script shown was stored all the same.
    EXPECT_EQ(Code("Details"), "if Row.Amount > 0 then Skip() end");

    // Finish mended, an error in the shown script; then that mended too.
    FReport->Codes()->GetFound("Finish")->SetCode("Sort('Amount')");
    FForm->SynEdit.SetText("x = 1\ny = = 2");
    FForm->OkClick();
    ASSERT_EQ(FBoxer->Errors.size(), 2u);
    EXPECT_EQ(FBoxer->Errors[1].rfind("Details:2:", 0), 0u) << FBoxer->Errors[1];
    EXPECT_EQ(FForm->ModalResult(), mrNone);
    FForm->SynEdit.SetText("x = 1");
    FForm->OkClick();
    // Still two messages: the accepted OK adds none.
    EXPECT_EQ(FBoxer->Errors.size(), 2u);
    EXPECT_EQ(FForm->ModalResult(), mrOk);
}

// Shown modally: OK with an error goes on, Cancel ends it with the scripts stored so far.
TEST_F(prmCodeEditForms, TheModalWindowStaysOnAnErrorAndCancelEndsIt) {
    FForm->SetReport(FReport.get());
    FForm->SynEdit.SetText("for i = 1 do");
    TCodeEditForm* form = FForm.get();
    // ShowModal does not return until the window closes, so the clicks are queued before it and
    // run inside its message loop.
    TThread::Queue([form] {
        form->OkBtn.Click();
        // A later turn of the loop, after the OK click has been dealt with. Visible() then shows
        // that the error did not close the window, and the Cancel click lets ShowModal return.
        QTimer::singleShot(0, [form] {
            EXPECT_TRUE(form->Visible());
            form->CloseBtn.Click();
        });
    });
    EXPECT_EQ(FForm->ShowModal(), mrCancel);
    EXPECT_EQ(FBoxer->Errors.size(), 1u);
    // OK stored the text before compiling it, and Cancel does not take that back.
    EXPECT_EQ(Code("Details"), "for i = 1 do");
}

TEST_F(prmCodeEditForms, TheWindowInBothDirections) {
    FReport->Codes()->Add("Details", "-- تلوين الصفوف\nif Row.Amount > 100 then\n  Color = Red\nend");
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "prmCodeEditForms";
    std::filesystem::create_directories(folder);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        // A new form for each direction, so that nothing of the first layout, such as the dragged
        // splitter, is left for the second.
        auto form = std::make_unique<TCodeEditForm>();
        form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        form->SetReport(FReport.get());
        form->KeyList().ChangeItemIndex(5, true, true);
        form->Show();
        // Lets the pending layout and paint messages run before the picture and the positions are
        // taken.
        Application()->ProcessMessages();
        const QImage image = form->Grab();
        kvtest::ExpectNotBlank(image);
        kvtest::ExpectLaidOut(*form->Widget(), rtl);
        kvtest::ExpectShownCaption(*form->Widget());
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(QString::fromStdString((folder / (rtl ? "codeedit-rtl.png" : "codeedit-ltr.png")).string())));
        // The scripts' list at the reading side's end, the code on the other side.
        const Integer half = form->ClientWidth() / 2;
        // Both positions are turned into the window's coordinates, as the two widgets may have
        // different parents. From right to left the list must be the further one; from left to
        // right both comparisons must be false.
        const int lists = form->SectionList().Widget()->mapTo(form->Widget(), QPoint(0, 0)).x();
        const int code = form->SynEdit.Widget()->mapTo(form->Widget(), QPoint(0, 0)).x();
        EXPECT_EQ(lists > half, rtl);
        EXPECT_EQ(lists > code, rtl);
        // The code reads left to right in both.
        EXPECT_EQ(form->SynEdit.Editor()->layoutDirection(), Qt::LeftToRight);
        // The activation box shows its caption, the snippet's text its colour.
        EXPECT_TRUE(form->CodeActiveChk.Visible());
        const QPoint box = form->CodeActiveChk.Widget()->mapTo(form->Widget(), QPoint(0, 0));
        EXPECT_EQ(box.x() > half, rtl);
        const QPoint desc = form->DescLabel.Widget()->mapTo(form->Widget(), QPoint(2, 50));
        EXPECT_EQ(image.pixelColor(desc), QColor(248, 255, 255));
        // The comment line is coloured.
        EXPECT_EQ(form->SynEdit.HighlightAt(1, 3), form->SynEdit.Colors().Comment);

        // The splitter lies along the side panel's inner edge: dragging it 40
        // pixels toward the code widens the panel as much, and the code keeps
        // at least its last 30 pixels.
        ASSERT_EQ(form->Splitter.ResizedControl(), &form->SidePanel);
        const Integer panelWidth = form->SidePanel.Width();
        const Integer codeWidth = form->SynEdit.Width();
        QWidget* bar = form->Splitter.Widget();
        // From right to left the panel is on the right, so the way to the code is toward smaller
        // x.
        const Integer towardCode = rtl ? -1 : 1;
        // Screen coordinates, because the bar moves along during the drag and its own would shift
        // with it.
        const QPoint start = bar->mapToGlobal(QPoint(1, 20));
        DragMouse(bar, start, start + QPoint(40 * towardCode, 0));
        EXPECT_EQ(form->SidePanel.Width(), panelWidth + 40);
        EXPECT_EQ(form->SynEdit.Width(), codeWidth - 40);
        // The bar now lies 40 pixels further on, so its start is worked out again.
        const QPoint moved = bar->mapToGlobal(QPoint(1, 20));
        // Far more than the space left, so the drag must stop at the code's smallest width of 30.
        DragMouse(bar, moved, moved + QPoint(2000 * towardCode, 0));
        EXPECT_EQ(form->SynEdit.Width(), 30);
        EXPECT_EQ(form->Splitter.ResizedControl(), &form->SidePanel);
        form->Hide();
    }
}

} // namespace
