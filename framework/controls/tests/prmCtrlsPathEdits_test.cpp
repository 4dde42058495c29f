/*
 * Tests the edits that have a browse button, for a file, a folder or a formula, and the list box
 * that shows a formula's lines. The dialogs behind them are replaced through global setters by
 * substitutes that record what they were asked and give a prepared answer, so no test waits for a
 * user. A test clicks the button or double-clicks a line, then checks the text, the recorded
 * questions and the count of changes. TearDown resets those setters after each test.
 */
#include "framework/controls/prmCtrlsPathEdits.h"

#include "framework/engines/prmEnginesFormulas.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string Quantity = "\u0627\u0644\u0643\u0645\u064a\u0629"; // the captions a user sees
const std::string Price = "\u0627\u0644\u0633\u0639\u0631";

class PrmCtrlsPathEdits : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    // The substitutes are global and some capture a test's local variables by reference, so one
    // left in place could be called after those variables are gone.
    void TearDown() override {
        tkOpenDialog::SetOpenChooser(nullptr);
        osDesktop::SetDesktop(nullptr);
        prmFormulaEditor::SetEditor(nullptr);
        prmClasses::FinalizeMsgBox();
    }
};

// A folder chooser that records what it was asked and answers Answer.
class TFolderDesktop : public osDesktop::TDefaultDesktop {
public:
    bool SelectFolder(const std::string& Caption, std::string& Folder) override {
        // Folder holds the starting folder on entry, so it is recorded before being overwritten.
        Asked.push_back({Caption, Folder});
        Folder = Answer;
        // An empty Answer plays a cancel. Folder has been emptied by then too, so the caller must
        // go by the return value to keep its text.
        return !Answer.empty();
    }
    std::string Answer;
    std::vector<std::pair<std::string, std::string>> Asked;
};

// Answers the input box with Answer (and OK unless Cancel).
class TInputBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override { return 0; }
    Integer InputMsg(std::string& vResult, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice,
                     TMsgKind) override {
        Prompts.push_back(Msg);
        // On entry vResult holds the value the box would offer for editing, so it is saved before
        // the answer replaces it.
        Presets.push_back(vResult);
        vResult = Answer;
        // The answer is written even on a cancel, so a caller that ignored the result would take a
        // value the user refused.
        return Cancel ? mrCancel : mrOk;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}

    std::string Answer;
    bool Cancel = false;
    std::vector<std::string> Prompts, Presets;
};

// Counts the notifications of a changed file; the override does not call the inherited method.
class TCountingFileEdit : public TprmFileEdit {
public:
    int Changes = 0;

protected:
    void DoFileChanged() override { ++Changes; }
};

// Counts the edits reported through DoEdit, again without calling the inherited method.
class TCountingFormulaEdit : public TprmFormulaEdit {
public:
    int Edits = 0;
    using TprmFormulaEdit::DoButtonClick;

protected:
    void DoEdit() override { ++Edits; }
};

// A formula with the two variables a line of a bill offers.
std::unique_ptr<TprmFormula> BillFormula() {
    auto formula = rtl::New<TprmFormula>();
    // Each variable has a name that RegisterItem looks up, a caption that the readable text shows,
    // and a function that gives its value.
    formula->Variables().RegisterVar("Quantity", Quantity, [](TprmFormulaVarItem*) { return Variant(3); });
    formula->Variables().RegisterVar("Price", Price, [](TprmFormulaVarItem*) { return Variant(250); });
    return formula;
}

TEST_F(PrmCtrlsPathEdits, TheBrowseEditsStartWithAnEllipsisButton) {
    TprmFileEdit file;
    TprmDirEdit dir;
    TprmFormulaEdit formula;
    // Going through the base class lets one loop check the defaults that all three edits share.
    for (TprmCustomEdit* edit : std::vector<TprmCustomEdit*>{&file, &dir, &formula}) {
        SCOPED_TRACE(edit->ClassName());
        EXPECT_EQ(edit->ButtonStyle(), ebsEllipsis);
        EXPECT_EQ(edit->Width(), 145);
        EXPECT_EQ(edit->Height(), 18);
    }
    EXPECT_EQ(file.Alignment(), eaLeftJustify);
    EXPECT_EQ(dir.Alignment(), eaLeftJustify);
    EXPECT_EQ(formula.Alignment(), eaCenter);
    EXPECT_EQ(formula.ButtonWidth(), 16);
    // The formula edit shows a text made from its formula, so it starts read-only, unlike the file
    // edit.
    EXPECT_TRUE(formula.ReadOnly());
    EXPECT_FALSE(file.ReadOnly());
    EXPECT_EQ(file.Filter(), "");
}

TEST_F(PrmCtrlsPathEdits, TheFileEditOpensAtItsFolderAndTakesTheChosenFile) {
    kvtest::TempDir folder;
    const std::string invoice = folder.File("\u0641\u0627\u062a\u0648\u0631\u0629 2024-03-05.csv");
    // The temporary stream closes at the end of the statement, so the file exists when the edit
    // checks the chosen name.
    std::ofstream(invoice) << "1;2\n";
    TCountingFileEdit edit;
    edit.SetFilter("CSV|*.csv|All|*");
    // This file is never created; the edit needs only its folder, which becomes the dialog's
    // starting folder.
    edit.SetText(folder.File("old.csv"));
    std::vector<std::pair<std::string, std::string>> asked;
    std::string answer = invoice;
    // The answer is captured by reference, so later steps change what the chooser returns without
    // installing a new one.
    tkOpenDialog::SetOpenChooser([&](const TOpenDialog& Dialog, std::string& FileName) {
        asked.push_back({Dialog.InitialDir(), Dialog.Filter()});
        FileName = answer;
        return !answer.empty();
    });
    edit.EditButtonClick();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, folder.Path().string());
    EXPECT_EQ(asked[0].second, "CSV|*.csv|All|*");
    EXPECT_EQ(edit.Text(), invoice);
    EXPECT_EQ(edit.Changes, 1);

    // A cancel, or a name that is no existing file, changes nothing.
    for (const std::string& none : {std::string(), folder.File("missing.csv")}) {
        SCOPED_TRACE(none);
        answer = none;
        // The empty answer makes the chooser return false. For missing.csv it returns true, so
        // there the edit itself has to reject the name.
        edit.EditButtonClick();
        EXPECT_EQ(edit.Text(), invoice);
        EXPECT_EQ(edit.Changes, 1);
    }
}

TEST_F(PrmCtrlsPathEdits, TheFolderEditAsksWithItsLabelAndTakesTheChosenFolder) {
    // The test keeps its share of the desktop after installing it, to change the answer and read
    // the questions.
    auto desktop = std::make_shared<TFolderDesktop>();
    osDesktop::SetDesktop(desktop);
    TprmDirEdit edit;
    edit.SetLabelText("\u0645\u062c\u0644\u062f \u0627\u0644\u0646\u0633\u062e");
    edit.SetText("/var/backups");
    desktop->Answer = "/srv/\u0646\u0633\u062e";
    edit.EditButtonClick();
    ASSERT_EQ(desktop->Asked.size(), 1u);
    // The edit's label serves as the dialog's caption and its current text as the starting folder.
    EXPECT_EQ(desktop->Asked[0].first, "\u0645\u062c\u0644\u062f \u0627\u0644\u0646\u0633\u062e");
    EXPECT_EQ(desktop->Asked[0].second, "/var/backups");
    EXPECT_EQ(edit.Text(), "/srv/\u0646\u0633\u062e");
    desktop->Answer.clear();
    edit.EditButtonClick();
    EXPECT_EQ(edit.Text(), "/srv/\u0646\u0633\u062e");
}

TEST_F(PrmCtrlsPathEdits, TheFormulaEditShowsTheReadableTextOfItsFormula) {
    auto source = BillFormula();
    source->RegisterItem("Quantity");
    // The action joins an item to the one before it, so setting dopMul on the second item gives
    // "Quantity * Price" in captions.
    source->RegisterItem("Price")->SetAction(dopMul);
    TprmFormulaEdit edit;
    edit.OnCreateFormula = [](TprmFormulaEdit*) { return BillFormula(); };
    edit.SetFormulaText(source->GetAsString());
    EXPECT_EQ(edit.FormulaText(), source->GetAsString());
    EXPECT_EQ(edit.Text(), Quantity + " * " + Price);
    // Without the event the variables are unknown.
    edit.OnCreateFormula = nullptr;
    // Clearing the event does not refresh the edit, so the text is rebuilt by hand. The two items
    // and the operator remain, but neither variable can be found.
    edit.UpdateText();
    EXPECT_EQ(edit.Text(), "#ERROR# * #ERROR#");
    edit.SetFormulaText("");
    EXPECT_EQ(edit.Text(), "");
}

TEST_F(PrmCtrlsPathEdits, TheFormulaEditKeepsWhatTheDesignerConfirms) {
    TCountingFormulaEdit edit;
    edit.OnCreateFormula = [](TprmFormulaEdit*) { return BillFormula(); };
    int buttonClicks = 0;
    edit.OnButtonClick = [&] { ++buttonClicks; };
    std::vector<Integer> opened;
    bool confirm = true;
    std::function<void(TprmFormula&)> change = [](TprmFormula& F) {
        F.RegisterItem("Quantity");
        F.RegisterFixed("2")->SetAction(dopMul);
    };
    // The editor captures change and confirm by reference, so one substitute plays all three
    // rounds: confirm, cancel and clear.
    prmFormulaEditor::SetEditor([&](TprmFormula& Formula) {
        // Counted before the change is applied, so it shows what the edit handed over: 0 items the
        // first time, 2 the next.
        opened.push_back(Formula.Count());
        EXPECT_EQ(Formula.Variables().Count(), 2);
        change(Formula);
        return confirm;
    });
    edit.EditButtonClick(); // an empty text opens an empty formula
    EXPECT_EQ(opened, std::vector<Integer>{0});
    // Opening the designer does not replace the button event, which still fires.
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(edit.Text(), Quantity + " * 2");
    EXPECT_EQ(edit.Edits, 1);
    const std::string confirmed = edit.FormulaText();
    auto reread = rtl::New<TprmFormula>();
    reread->SetAsString(confirmed);
    // The formula read back has no variables registered, yet both items are there, since reading
    // does not depend on knowing them.
    EXPECT_EQ(reread->Count(), 2);

    // Cancelled: nothing changes.
    confirm = false;
    // The change still runs and adds two more items before the cancel, so the edit must drop the
    // formula it handed out and keep its old text.
    edit.EditButtonClick();
    EXPECT_EQ(opened, (std::vector<Integer>{0, 2}));
    EXPECT_EQ(edit.FormulaText(), confirmed);
    EXPECT_EQ(edit.Edits, 1);

    // A confirmed empty formula clears the text.
    confirm = true;
    change = [](TprmFormula& F) { F.Clear(); };
    edit.EditButtonClick();
    EXPECT_EQ(edit.FormulaText(), "");
    EXPECT_EQ(edit.Text(), "");
    // The count goes from 1 to 2: clearing is an edit like any other, and the cancelled round
    // added nothing.
    EXPECT_EQ(edit.Edits, 2);
}

TEST_F(PrmCtrlsPathEdits, AFormulaLineShowsItsLevelAndADoubleClickChangesALiteral) {
    auto boxer = std::make_shared<TInputBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    auto formula = BillFormula();
    TprmFormulaItem* quantity = formula->RegisterItem("Quantity");
    TprmFormulaItem* fixed = formula->RegisterFixed("1.5");
    // Two steps from level 0 give the level 2 that the list line reports below.
    fixed->IncLevel();
    fixed->IncLevel();
    int changes = 0;
    // Connected after the formula is built, so only changes made through the list are counted.
    formula->SetOnChanged([&](TObject*) { ++changes; });

    // Made after the formula and so destroyed before it, because its lines point to items the
    // formula owns.
    auto list = rtl::New<TprmFormulaListBox>();
    // The last argument ties the line to its formula item, which gives the line its level and is
    // what SelectedData returns.
    list->Items()->Add(quantity->DisplayText(), quantity->Name(), 0, quantity);
    list->Items()->Add(fixed->DisplayText(), "", 0, fixed);
    auto* first = dynamic_cast<TprmFormulaListItem*>(list->Items()->Items(0));
    auto* second = dynamic_cast<TprmFormulaListItem*>(list->Items()->Items(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Level(), 0);
    EXPECT_EQ(second->Level(), 2);
    list->SetItemIndex(1);
    EXPECT_EQ(list->SelectedData(), fixed);

    // A variable's line asks nothing.
    first->DblClick();
    EXPECT_TRUE(boxer->Prompts.empty());

    boxer->Answer = "2.25";
    second->DblClick();
    EXPECT_EQ(boxer->Prompts,
              std::vector<std::string>{"\u0627\u062f\u062e\u0644 \u0627\u0644\u0642\u064a\u0645\u0629"});
    // The box opens with the literal's present value, "1.5", as its preset.
    EXPECT_EQ(boxer->Presets, std::vector<std::string>{"1.5"});
    EXPECT_EQ(fixed->Value(), "2.25");
    EXPECT_EQ(changes, 1);

    // An empty answer or a cancel keeps the value.
    boxer->Answer = "";
    second->DblClick();
    boxer->Answer = "9";
    boxer->Cancel = true;
    // Here the box hands back "9" together with a cancel, so the value stays "2.25" only because
    // the result is checked first.
    second->DblClick();
    EXPECT_EQ(fixed->Value(), "2.25");
    EXPECT_EQ(changes, 1);
}

} // namespace
