// Columns edited through the framework edit: the edit each open makes, its
// moves back to the grid, password masking and the drop-down on open.

#include "framework/grids/tests/prmGridsViewTesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

using prmGridsViewTesting::MakeViewGrid;

namespace {
// A framework edit that counts its drop-downs.
class TProbeEdit : public TprmCustomEdit {
public:
    inline static Integer DropDowns = 0;
    TProbeEdit() { SetButtonStyle(ebsArrow); } // a combo's arrow

protected:
    void DoDropDown() override {
        ++DropDowns;
        TprmCustomEdit::DoDropDown();
    }
};

class TProbeColumn : public TprmEditColumn {
protected:
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override { return std::make_unique<TProbeEdit>(); }
};

struct TEditGrid {
    std::unique_ptr<prmGridsViewTesting::TViewGrid> Grid = MakeViewGrid({.Widths = {}});
    TProbeColumn* Column = TprmCustomColumn::AutoCreate<TProbeColumn>(Grid.get(), "Pin", "Pin", 120, "");
    TprmStdColumn* Next = TprmCustomColumn::AutoCreate<TprmStdColumn>(Grid.get(), "Next", "Next", 120, "");
};

void Press(TprmCustomEdit& Edit, int QtKey, const QString& Text = {}) {
    QKeyEvent press(QEvent::KeyPress, QtKey, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(Edit.LineEdit(), &press);
}
} // namespace

TEST(prmColumns, TheEditHasNoFrameNoLabelAndTheColumnAsInplacer) {
    TEditGrid g;
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    TprmCustomEdit* edit = g.Column->EditControl();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->SkinStyle(), sknNone);
    EXPECT_EQ(edit->LabelStyle(), elsNone);
    EXPECT_EQ(edit->Inplacer(), static_cast<IInplacer*>(g.Column));
    EXPECT_FALSE(edit->UseMemo());
    g.Grid->CloseEdit(true, gmNone);
    g.Column->SetMultiLine(true);
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    EXPECT_TRUE(g.Column->EditControl()->UseMemo());
}

TEST(prmColumns, EnterAcceptsAndMovesAndEscapeDiscards) {
    TEditGrid g;
    g.Grid->SetActiveRow(0);
    g.Column->SetAsString("1234");
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    TprmCustomEdit* edit = g.Column->EditControl();
    EXPECT_EQ(edit->SelText(), "1234");
    edit->SetText("5678");
    Press(*edit, Qt::Key_Return, "\r");
    EXPECT_FALSE(g.Grid->Editing());
    EXPECT_EQ(g.Column->GetText(0), "5678");
    EXPECT_EQ(g.Grid->CurCol(), 1);
    g.Grid->SetCurCol(0);
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    g.Column->EditControl()->SetText("9999");
    Press(*g.Column->EditControl(), Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(g.Grid->Editing());
    EXPECT_EQ(g.Column->GetText(0), "5678");
}

TEST(prmColumns, LosingTheFocusAcceptsThroughTheEditsExit) {
    TEditGrid g;
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    TprmCustomEdit* edit = g.Column->EditControl();
    edit->SetText("left");
    g.Grid->FocusTaken = 0;
    edit->DoExit();
    EXPECT_FALSE(g.Grid->Editing());
    EXPECT_EQ(g.Column->GetText(0), "left");
    EXPECT_EQ(g.Grid->FocusTaken, 0);
    EXPECT_EQ(g.Grid->EditToFree(), edit);
    EXPECT_EQ(edit->Inplacer(), nullptr);
}

TEST(prmColumns, APasswordColumnMasksEveryCharacter) {
    TEditGrid g;
    g.Column->SetIsPassword(true);
    std::string text = "s";
    g.Grid->KeyPress(text);
    TprmCustomEdit* edit = g.Column->EditControl();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), "s");
    EXPECT_EQ(edit->PasswordChar(), '*');
    EXPECT_EQ(edit->LineEdit()->echoMode(), QLineEdit::Password);
    Press(*edit, Qt::Key_Return, "\r");
    EXPECT_EQ(g.Column->GetText(0), "s");
    EXPECT_EQ(g.Column->GetCellDisplayText(0), "*"); // and so does the cell
}

TEST(prmColumns, AutoDropDownOpensTheDropDownOnOpen) {
    TEditGrid g;
    TProbeEdit::DropDowns = 0;
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    EXPECT_EQ(TProbeEdit::DropDowns, 0);
    g.Grid->CloseEdit(true, gmNone);
    g.Column->SetAutoDropDown(true);
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    EXPECT_EQ(g.Column->EditControl()->ButtonStyle(), ebsArrow); // the edit keeps its own button
    EXPECT_EQ(TProbeEdit::DropDowns, 1);
    EXPECT_TRUE(g.Grid->Editing()); // a pulled drop-down closes nothing
}

TEST(prmColumns, EditClassWinsOverTheColumnsOwnEdit) {
    TEditGrid g;
    Integer made = 0;
    g.Column->SetEditClass([&] {
        ++made;
        return std::make_unique<TprmEdit>();
    });
    ASSERT_TRUE(g.Grid->OpenEdit(eaReturn, 0));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(g.Column->EditControl()->ClassName(), "TprmEdit");
}

TEST(prmColumns, AColumnWithoutEditMovesOn) {
    tkForms::EnsureApplication();
    auto grid = MakeViewGrid({.Widths = {}});
    TprmCustomColumn::AutoCreate<TprmEditColumn>(grid.get(), "None", "None", 100, "");
    TprmCustomColumn::AutoCreate<TprmStdColumn>(grid.get(), "Next", "Next", 100, "");
    EXPECT_FALSE(grid->OpenEdit(eaReturn, 0));
    EXPECT_EQ(grid->CurCol(), 1);
}
