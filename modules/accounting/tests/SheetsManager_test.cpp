// The statements manager and the design editor on a firm database of the
// test PostgreSQL: deleting without a row, a pasted design saved as a new
// row, moving children, a child deleted in a cancelled editor, the
// final-account template behind its message, and the designer pictured with
// a three-level design in both reading directions.
#include "modules/accounting/forms/SheetItemEditor.h"
#include "modules/accounting/forms/SheetKindEditors.h"
#include "modules/accounting/forms/SheetsManager.h"
#include "modules/accounting/forms/SheetsParams.h"
#include "modules/accounting/statements/vqaSheetReports.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;

// Answers message boxes without a user: OutMsg records its text in Shown and returns Answer at
// once, so a test sets Answer before the call and reads Shown after it. InputMsg cancels, and the
// status calls leave no trace.
struct TSmgBoxer : IMsgBoxer {
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown.push_back(Msg);
        return Answer;
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::vector<std::string> Shown;
    // Stays in force until a test changes it, so a test that wants another reply sets it again
    // before the next call.
    Integer Answer = mrOk;
};

// Shares one recording boxer and one manager form among the tests. Manager is a plain pointer: the
// form stays in the application's list and is freed from there, so it must not be used after
// TearDown.
class SheetsManagerTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        // A skip in the base SetUp only returns from that method, so without this check the setup
        // would go on and log in all the same.
        if (IsSkipped()) return;
        vqaSheetClasses::RegisterSheetItems();
        // A failure here leaves SetUp with Manager still null. TearDown runs even then, which is
        // why it goes through the form list and not through Manager.
        ASSERT_NE(LogIn(), nullptr);
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        Manager = TprmForm::CreateAs<TSheetsManagerForm>();
        Manager->UpdateParams(prmClasses::MakeParams());
    }
    void TearDown() override {
        // Frees the first form until the list is empty. This covers the manager and the editors
        // the tests made and left open, and it comes before the base class's TearDown.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmClasses::FinalizeMsgBox();
        // The direction belongs to the application, not to a form. The picture test ends with
        // English, left to right, and would otherwise hand that on to the next test in the
        // process.
        Application()->SetBiDiMode(bdRightToLeft);
        TAccSessionTest::TearDown();
    }
    // Names in id order, so a newly saved statement comes last. string_agg over no rows is null,
    // which the outer coalesce turns into "". A single row without a name also reads as "", so
    // only a count tells those two apart.
    std::string Rows() {
        return Sql("select coalesce(string_agg(coalesce(\"AcshName\", '') , ',' order by \"AcshID\"), '') from "
                   "\"AccSheets\"");
    }
    // Assets (a group of two values), a subtotal and a group holding a group.
    static std::unique_ptr<TSheetItem> Design() {
        // The tests rely on these positions: child 0 is the group with two values, 1 the subtotal,
        // 2 the group holding a group. AddItem gives back a plain pointer to the child, while the
        // returned root keeps the whole tree.
        auto root = rtl::New<TSheetItem>();
        root->SetName("قائمة المركز المالي");
        auto* assets = root->AddItem(rtl::New<TGroupSheetItem>());
        assets->SetName("الأصول");
        for (const char* name : {"النقد", "المخزون"}) {
            auto* value = assets->AddItem(rtl::New<TValueSheetItem>());
            value->SetName(name);
            value->SetItemValue(Money("100"));
        }
        root->AddItem(rtl::New<TSubTotalSheetItem>())->SetName("المجموع");
        auto* outer = root->AddItem(rtl::New<TGroupSheetItem>());
        outer->SetName("الخصوم");
        outer->AddItem(rtl::New<TGroupSheetItem>())->SetName("الخصوم المتداولة");
        return root;
    }
    // Joins the names of the direct children only, so a change deeper down does not show. The
    // comma depends on text being non-empty: an unnamed first child would get none after it.
    static std::string Children(const TCustomSheetItem& vItem) {
        std::string text;
        for (Integer i = 0; i < vItem.ItemCount(); ++i)
            text += (text.empty() ? "" : ",") + vItem.GetItem(i)->Name();
        return text;
    }

    std::shared_ptr<TSmgBoxer> Boxer = std::make_shared<TSmgBoxer>();
    TSheetsManagerForm* Manager = nullptr;
};

} // namespace

TEST_F(SheetsManagerTest, DeletingWithoutARowAsksNothing) {
    Manager->Reload();
    // The first delete proves something only while the grid is empty, so the test stops here
    // otherwise.
    ASSERT_EQ(Manager->SheetsGrid.RowCount(), 0);
    Manager->DeleteCurrent();
    EXPECT_TRUE(Boxer->Shown.empty());
    // The temporary design lives until the end of this statement, long enough for the post. The
    // engine writes past the manager, so the grid needs the Reload that follows.
    SheetsEngine().PostSheet(Design().get());
    Manager->Reload();
    Boxer->Answer = mrNo;
    Manager->DeleteCurrent();
    // One question in total: the delete on the empty grid added none, and this one was answered
    // with no, so the row is still there.
    EXPECT_EQ(Boxer->Shown.size(), 1u);
    EXPECT_EQ(Rows(), "قائمة المركز المالي");
    Boxer->Answer = mrYes;
    Manager->DeleteCurrent();
    EXPECT_EQ(Rows(), "");
}

TEST_F(SheetsManagerTest, APastedDesignIsSavedAsANewRow) {
    SheetsEngine().PostSheet(Design().get());
    Manager->Reload();
    ASSERT_EQ(Manager->SheetsGrid.RowCount(), 1);
    Manager->CopyCurrent();
    // Set before Paste, because the editor opens and closes inside that call. The checks after
    // Paste already find the saved row.
    vqetest::OnDialog<TSheetItemEditorForm>([](TSheetItemEditorForm& Editor) {
        EXPECT_EQ(Editor.NameEdit.Text(), "") << "the pasted design's name is cleared";
        // Only direct children are rows: the design has six items below its root, but the two
        // values and the inner group belong to their own groups.
        EXPECT_EQ(Editor.ItemsGrid.RowCount(), 3);
        Editor.NameEdit.SetText("نسخة من القائمة");
        Editor.OkBtn.Click();
    });
    Manager->Paste();
    EXPECT_EQ(Rows(), "قائمة المركز المالي,نسخة من القائمة");
    // The test does not call Reload here, so Paste itself has to bring the new row into the grid.
    EXPECT_EQ(Manager->SheetsGrid.RowCount(), 2);
}

TEST_F(SheetsManagerTest, MovingChildrenAndACancelledEditorKeepChildChanges) {
    std::unique_ptr<TSheetItem> design = Design();
    TSheetItemEditorForm& editor = *TprmForm::CreateAs<TSheetItemEditorForm>();
    // The editor works on this design itself, not on a copy: the moves below show in it without
    // any OK.
    editor.DesignItem(design.get(), 0);
    ASSERT_EQ(editor.ItemsGrid.RowCount(), 3);
    editor.ItemsGrid.SetCurRow(0);
    editor.MoveUp();
    EXPECT_EQ(Children(*design), "الأصول,المجموع,الخصوم") << "the first child stays first";
    EXPECT_EQ(editor.ItemsGrid.RowCount(), 3);
    editor.ItemsGrid.SetCurRow(2);
    editor.MoveDown();
    EXPECT_EQ(Children(*design), "الأصول,المجموع,الخصوم") << "the last stays last";
    // MoveDown changed nothing, so row 2 is still current. Moving it up swaps children 2 and 1,
    // and the current row becomes 1.
    editor.MoveUp();
    EXPECT_EQ(Children(*design), "الأصول,الخصوم,المجموع");
    EXPECT_EQ(editor.ItemsGrid.CurRow(), 1) << "the row goes with its child";

    // A deleted child stays deleted when the editor is cancelled.
    vqetest::OnDialog<TSheetItemEditorForm>([](TSheetItemEditorForm& Group) {
        // These are the two values of the assets group. Deleting row 0 acts on the group at once,
        // while the name typed afterwards stays in the edit box, so closing the editor loses only
        // the name.
        ASSERT_EQ(Group.ItemsGrid.RowCount(), 2);
        Group.ItemsGrid.SetCurRow(0);
        Group.DeleteItem();
        Group.NameEdit.SetText("اسم لا يحفظ");
        Group.CloseBtn.Click();
    });
    // The move above left row 1 current. Row 0 is the assets group, whose editor ModifyItem opens
    // and the handler above answers.
    editor.ItemsGrid.SetCurRow(0);
    editor.ModifyItem();
    EXPECT_EQ(Children(*design->GetItem(0)), "المخزون");
    EXPECT_EQ(design->GetItem(0)->Name(), "الأصول") << "the name is not written back";
    EXPECT_EQ(design->ItemCount(), 3);
}

TEST_F(SheetsManagerTest, TheFinalAccountTemplateOpensOnlyAfterItsMessage) {
    Boxer->Answer = mrCancel;
    Manager->TemplateFinal();
    ASSERT_EQ(Boxer->Shown.size(), 1u);
    EXPECT_EQ(Rows(), "") << "not confirmed: no editor, nothing saved";
    Boxer->Answer = mrOk;
    // Set only after the cancelled call, so it serves the confirmed one alone.
    vqetest::OnDialog<TSheetItemEditorForm>([](TSheetItemEditorForm& Editor) {
        EXPECT_EQ(Editor.ItemsGrid.RowCount(), 2);
        Editor.OkBtn.Click();
    });
    Manager->TemplateFinal();
    // The test never sets the template's name, so the rows are counted: Rows() could not tell an
    // unnamed statement from none.
    EXPECT_EQ(Sql("select count(*) from \"AccSheets\""), "1");
}

TEST_F(SheetsManagerTest, TheDesignerAndTheParametersArePicturedInBothReadingDirections) {
    const kvtest::TempDir dir;
    // Each language as the client loads it, in the direction it gives, with
    // the captions of the designer, a group's editor, the parameters, an
    // account item's editor and the manager.
    const struct {
        const char* Language;
        TBiDiMode Direction;
        const char* Side;
        const char* Captions[5];
    } cases[] = {
        {"Arabic", bdRightToLeft, "rtl", {"قائمة مالية", "مجموعة", "خيارات", "عنصر قائمة مالية", "قوائم مالية"}},
        {"English",
         bdLeftToRight,
         "ltr",
         {"Financial statement", "Group", "Options", "Financial statement item", "Financial statements"}},
    };
    std::unique_ptr<TSheetItem> design = Design();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // A named object, so that it lasts for the whole pass; a temporary would be gone before
        // the languages are loaded.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(dir));
        // Checked before the pass makes its forms, so that no picture is taken in the wrong
        // direction.
        ASSERT_EQ(Application()->BiDiMode(), c.Direction);
        const std::string side = c.Side;
        auto* editor = TprmForm::CreateAs<TSheetItemEditorForm>();
        editor->DesignItem(design.get(), 0);
        vqetest::SaveShownPicture(*editor, dir, "sheet-designer-" + side + ".png", c.Direction, c.Captions[0]);
        auto* group = TprmForm::CreateAs<TSheetItemEditorForm>();
        // Child 2 is the group that holds a group, so this picture reaches the design's third
        // level.
        group->DesignItem(design->GetItem(2), 1);
        vqetest::SaveShownPicture(*group, dir, "sheet-group-" + side + ".png", c.Direction, c.Captions[1]);
        auto* params = TprmForm::CreateAs<TSheetsParamsForm>();
        params->SheetParamsFrame.SetID(3);
        vqetest::SaveShownPicture(*params, dir, "sheet-params-" + side + ".png", c.Direction, c.Captions[2]);
        auto* account = TprmForm::CreateAs<TAccountSheetItemEditorForm>();
        vqetest::SaveShownPicture(*account, dir, "sheet-account-item-" + side + ".png", c.Direction, c.Captions[3]);
        SheetsEngine().PostSheet(design.get());
        // A manager made in the language pictured (the fixture's was made before).
        auto* manager = TprmForm::CreateAs<TSheetsManagerForm>();
        manager->UpdateParams(prmClasses::MakeParams());
        manager->Reload();
        vqetest::SaveShownPicture(*manager, dir, "sheets-manager-" + side + ".png", c.Direction, c.Captions[4]);
        // Frees this pass's forms from the end of the list and leaves one, so the next language
        // starts with forms of its own. The design is declared outside the loop and outlives them.
        while (Application()->FormCount() > 1)
            Application()->FreeForm(Application()->Forms(Application()->FormCount() - 1));
    }
}

TEST_F(SheetsManagerTest, ARowDraggedOntoAnotherMovesItsChildThere) {
    std::unique_ptr<TSheetItem> design = Design();
    TSheetItemEditorForm& editor = *TprmForm::CreateAs<TSheetItemEditorForm>();
    editor.DesignItem(design.get(), 0);
    editor.Show();
    ASSERT_EQ(editor.ItemsGrid.RowCount(), 3);
    // Presses in the middle of one row and lets go in the middle of the other. Both rectangles are
    // read before the press, and the release carries no button in its shift state because the
    // button is up by then.
    const auto drag = [&editor](Integer vFrom, Integer vTo) {
        const TRect from = editor.ItemsGrid.GetRowRect(vFrom);
        const TRect to = editor.ItemsGrid.GetRowRect(vTo);
        const Integer x = (from.Left + from.Right) / 2;
        editor.ItemsGrid.MouseDown(mbLeft, TShiftState{ssLeft}, x, (from.Top + from.Bottom) / 2);
        editor.ItemsGrid.MouseMove(TShiftState{ssLeft}, x, (to.Top + to.Bottom) / 2);
        editor.ItemsGrid.MouseUp(mbLeft, TShiftState{}, x, (to.Top + to.Bottom) / 2);
    };
    // The child is taken out and put in at row 2, and the others close up: 0,1,2 becomes 1,2,0. A
    // plain swap of the two rows would give 2,1,0.
    drag(0, 2);
    EXPECT_EQ(Children(*design), "المجموع,الخصوم,الأصول");
    EXPECT_EQ(editor.ItemsGrid.CurRow(), 2) << "the row goes with its child";
    EXPECT_EQ(editor.NameCol->GetCells(2)->GetAsString(), "الأصول") << "the grid shows the new order";
    drag(2, 0);
    EXPECT_EQ(Children(*design), "الأصول,المجموع,الخصوم");
    drag(1, 1);
    EXPECT_EQ(Children(*design), "الأصول,المجموع,الخصوم") << "let go on its own row: nothing moves";
}

TEST_F(SheetsManagerTest, TheStatementReportEntryAsksItsParametersThenRuns) {
    // Posts a budget and takes the highest id as its own, which holds because no other statement
    // is posted in this test.
    const Integer id = [this] {
        std::unique_ptr<TSheetItem> budget = TSheetsEngine::CreateSheetBudget();
        SheetsEngine().PostSheet(budget.get());
        return static_cast<Integer>(std::stoll(Sql("select max(\"AcshID\") from \"AccSheets\"")));
    }();
    auto seed = rtl::New<TvqaSheetsReportSeed>("repAccSheets", TvqReportClass::Of<TrepAccSheets>(),
                                                TSheetsParamsAsk{.Sheet = true});
    const kvtest::TempDir dir;
    const std::string file = dir.File("sheet.pdf");
    // The printed report is freed as soon as its file is written.
    const auto viewer = prmClasses::MakeParams(
        {"Viewer", "PDFExportFileName", "AutoFree"},
        {TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file), TValue::From(true)});

    // Cancelled: nothing runs.
    vqetest::OnDialog<TSheetsParamsForm>([](TSheetsParamsForm& Form) {
        EXPECT_TRUE(Form.SheetsEdit.Visible());
        EXPECT_FALSE(Form.AccFinalEdit.Visible());
        EXPECT_FALSE(Form.PeriodBox.Visible());
        Form.CancelBtn.Click();
    });
    // Execute returns true for a cancelled dialog too, so only the missing file shows that no
    // report ran.
    EXPECT_TRUE(seed->Execute(viewer));
    EXPECT_FALSE(std::filesystem::exists(file));

    // OK without a statement is refused and the dialog stays; with one the report runs.
    std::vector<std::string> refused;
    // Collects the refusal's text. The handler holds a reference to the local vector and the
    // validator is shared, so it is taken off again after the run.
    prmEngines::Validator()->SetOnValidateMesssage(
        [&refused](TObject*, TprmValidateKind, const std::string& Text, bool& Response) {
            refused.push_back(Text);
            Response = false;
        });
    vqetest::OnDialog<TSheetsParamsForm>([&refused, id](TSheetsParamsForm& Form) {
        // The second handler is set before the OK click, because the refused click leaves the same
        // dialog open and something must answer it again. It expects exactly one refusal, then
        // fills in the statement and confirms.
        vqetest::OnDialog<TSheetsParamsForm>(
            [&refused, id](TSheetsParamsForm& Again) {
                EXPECT_EQ(refused, (std::vector<std::string>{prmLangs::_(SheetsParams::NoSheetMsg)}));
                Again.SheetsEdit.SetData(id);
                Again.OKBtn.Click();
            },
            50);
        Form.OKBtn.Click();
    });
    EXPECT_TRUE(seed->Execute(viewer));
    prmEngines::Validator()->SetOnValidateMesssage(nullptr);
    EXPECT_TRUE(std::filesystem::exists(file)) << "the report was printed";

    // Given a statement, the dialog asks for none.
    std::filesystem::remove(file);
    // Changes the same parameters the earlier runs used; the given statement is what hides the
    // header panel.
    viewer->GetParam("Sheet")->SetAsInteger(id);
    vqetest::OnDialog<TSheetsParamsForm>([](TSheetsParamsForm& Form) {
        EXPECT_FALSE(Form.HeaderPanel.Visible());
        Form.OKBtn.Click();
    });
    EXPECT_TRUE(seed->Execute(viewer));
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(SheetsManagerTest, TheParametersDialogShowsItsButtonsBelowTheFrameAndItsChoicesAbove) {
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "a design asked" : "nothing asked");
        auto* form = TprmForm::CreateAs<TSheetsParamsForm>();
        form->AskFor({.Sheet = asked});
        form->Show();
        // Lets the pending layout events run, so that the geometry read below is the final one.
        Application()->ProcessMessages();
        const QRect buttons = form->ButtonsPanel.Widget()->geometry();
        const QRect frame = form->SheetParamsFrame.Widget()->geometry();
        EXPECT_EQ(form->HeaderPanel.Visible(), asked);
        EXPECT_EQ(frame.top(), asked ? form->HeaderPanel.Height() : 0);
        EXPECT_EQ(buttons.height(), 44) << "OK and Cancel show";
        // QRect's bottom() is top + height - 1: a frame at 0 with height 100 ends at 99, and the
        // buttons must start at 100, with neither gap nor overlap.
        EXPECT_EQ(buttons.top(), frame.bottom() + 1);
        EXPECT_EQ(buttons.bottom() + 1, form->ClientHeight());
        EXPECT_TRUE(form->OKBtn.Widget()->isVisible());
        // Freed within the pass, so the second form is measured without the first still open.
        Application()->FreeForm(form);
    }
}
