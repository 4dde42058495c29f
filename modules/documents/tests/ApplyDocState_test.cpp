// A workflow move written and shown on a firm database: the stage item, its
// descriptor values, the managing form's and the route action's writes in one
// transaction; a failing action leaving none; the signature bound to the
// move; the check-out checked when the user confirms; the dialog pictured in
// the language store's two languages.
#include "modules/documents/ApplyDocState.h"

#include "modules/documents/tests/vqrWorkflowTesting.h"

#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

namespace {

using vqrwkftest::cLetter;

// A managing form that records what the stage writer tells it.
class TApplyStateProbeManager : public TvqrManageStatesForm {
public:
    std::string ClassName() const override { return "TApplyStateProbeManager"; }
    static std::string DWFGuid() { return "TstApplyProbe"; }
    // Each call adds one entry to both lists, so the same position in them belongs to the same
    // call. The test compares the whole lists with one-element ones, which makes a second call
    // fail as surely as a missing or wrong one.
    void DoWriteState(Int64 vStageID, const TDocStateInfo& vInfo) override {
        Written.push_back(vStageID);
        WrittenRefIDs.push_back(vInfo.RefID);
    }
    std::vector<Int64> Written;
    std::vector<Int64> WrittenRefIDs;
};

// A signature: a blue stroke on white.
std::unique_ptr<TBitmap> ApplyStateSignature() {
    QImage image(200, 60, QImage::Format_RGB32);
    // A new QImage of this kind starts with undefined pixels, so the white has to be laid down
    // before the stroke.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::blue, 3));
    painter.drawLine(10, 40, 190, 15);
    // Painting is finished before the image is handed on, so the bitmap receives the complete
    // stroke and no painter is still active on the image.
    painter.end();
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(image);
    return bitmap;
}

class TApplyDocStateTest : public vqrwkftest::TWorkflowScreensTest {
protected:
    // The dialog as the routines make it, on vInfo.
    TApplyDocStateForm* MakeForm(const TDocStateInfo& vInfo) {
        // The form is made with empty parameters; the move reaches it only through SetInfo, which
        // therefore comes before any value is set or anything is written. The form is not shown
        // here.
        auto* form = vqetest::OpenForm<TApplyDocStateForm>(prmClasses::MakeParams());
        form->SetInfo(vInfo);
        return form;
    }
    // ValueCol() is given no row when it is written, so the active row has to be chosen first; in
    // the other order the text would go to whatever row was active before.
    static void SetValue(TApplyDocStateForm& vForm, Integer vRow, const std::string& vValue) {
        vForm.DurDescriptorsGrid().SetActiveRow(vRow);
        vForm.DurDescriptorsGrid().ValueCol()->SetAsString(vValue);
    }
    std::string StageItems() {
        // In SQL a null joined with || makes the whole line null, so each column that may be null
        // is replaced by the word 'null'. That also lets a test tell a stored null from an empty
        // text. The id order makes the result repeatable when there are several items.
        return Rows("select \"DstmRefID\" || ':' || coalesce(\"DstmPriorStage\"::text, 'null') || ':' || "
                    "coalesce(\"DstmStage\"::text, 'null') || ':' || coalesce(\"DstmSign\"::text, 'null') || ':' || "
                    "coalesce(\"DstmNote\", 'null') || ':' || coalesce(\"DstmDraName\", 'null') from "
                    "\"DocStageItems\" order by \"DstmID\"");
    }
};

// Follows one unsigned move through every table it touches: the stage item, the descriptor values
// filed under that item, the call to the managing form and the row of the route's action. All are
// compared through the id that WriteDocState returns.
TEST_F(TApplyDocStateTest, OneMoveWritesTheItemItsValuesTheManagersAndTheActionsRows) {
    ASSERT_NE(LogInManager(), nullptr);
    auto* manager = TprmForm::CreateAs<TApplyStateProbeManager>();
    TDocStateInfo move = ReviewMove();
    // Sign 0 means that the move carries no sign. It is set explicitly because the item is
    // expected to hold null there, not 0.
    move.Sign = 0;
    move.Manager = manager;
    TApplyDocStateForm* form = MakeForm(move);
    ASSERT_EQ(form->DurDescriptorsGrid().RowCount(), 1) << "the group's descriptor, empty";
    EXPECT_EQ(form->CaptionLbl.Caption(), "إرسال للمراجعة");
    EXPECT_EQ(form->NameEdit.Text(), "خطاب إلى الوزارة");
    EXPECT_EQ(form->ToStageEdit.Text(), "قيد المراجعة");
    SetValue(*form, 0, "ص/2024/117");
    form->NoteEdit.SetText("أرسل للمدير");
    // The new item's id is the result, and 0 would mean that nothing was written. The later
    // queries are built from it, hence the assertion before them.
    const Int64 item = form->WriteDocState();
    ASSERT_NE(item, 0);
    // Read from the left: record 5000000001 goes from stage 1 to stage 2, without a sign, with the
    // typed note and the caption of the route's move.
    EXPECT_EQ(StageItems(), "5000000001:1:2:null:أرسل للمدير:إرسال للمراجعة") << "sign 0 stored as null";
    // No signature was given, so both signature columns stay null; the two replacements joined
    // give "nullnull".
    EXPECT_EQ(Sql("select coalesce(\"DstmESign\", 'null') || coalesce(\"DstmEHash\", 'null') from \"DocStageItems\""),
              "nullnull");
    // Descriptor values share one table among several kinds of owners. The pair of 'DocStageItems'
    // and the item's id picks out this move's values; 31 is the descriptor and the rest is the
    // text typed in row 0.
    EXPECT_EQ(Rows("select \"DscdDescriptor\" || ':' || \"DscdValue\" from \"DscData\" where \"DscdGuid\" = "
                   "'DocStageItems' and \"DscdID\" = " +
                   std::to_string(item)),
              "31:ص/2024/117");
    EXPECT_EQ(manager->Written, std::vector<Int64>{item});
    EXPECT_EQ(manager->WrittenRefIDs, std::vector<Int64>{cLetter});
    // The action's row holds the new item's id, so the item must have had its id before the action
    // ran. The rest of the row is the journal, the muniment and the record that the move was made
    // on.
    EXPECT_EQ(Rows("select \"DstmID\" || ':' || \"Journal\" || ':' || \"Muniment\" || ':' || \"ID\" from "
                   "\"TstWkfActions\""),
              std::to_string(item) + ":9000000040:7:5000000001");
}

// Everything a move writes stands or falls together. The first half makes the action fail after a
// valid value was entered, and the second writes the same kind of move without an action to show
// that the tables do accept it.
TEST_F(TApplyDocStateTest, AFailingActionLeavesNothingOfTheMove) {
    ASSERT_NE(LogInManager(), nullptr);
    TApplyDocStateForm* form = MakeForm(ReviewMove());
    SetValue(*form, 0, "ص/2024/118");
    // The switch is static and outlasts the form, so it is turned off again below before the next
    // move is tried.
    vqrwkftest::TWorkflowStampAction::Fail() = true;
    EXPECT_THROW((void)form->WriteDocState(), Exception);
    EXPECT_EQ(StageItems(), "");
    EXPECT_EQ(Sql("select count(*) from \"DscData\" where \"DscdGuid\" = 'DocStageItems'"), "0");
    EXPECT_EQ(Sql("select count(*) from \"TstWkfActions\""), "0") << "the action's own write rolled back too";

    vqrwkftest::TWorkflowStampAction::Fail() = false;
    TDocStateInfo plain = ReviewMove();
    // With an empty action identifier the route has nothing to run, so the move is written while
    // the action's table stays empty.
    plain.ActionGuid.clear();
    TApplyDocStateForm* again = MakeForm(plain);
    SetValue(*again, 0, "ص/2024/118");
    EXPECT_NE(again->WriteDocState(), 0);
    EXPECT_EQ(Sql("select count(*) from \"TstWkfActions\""), "0") << "a move without an action runs none";
}

TEST_F(TApplyDocStateTest, AMissingRequiredValueRefusesOK) {
    ASSERT_NE(LogInManager(), nullptr);
    // Collects the messages in a list for as long as it lives, so a refusal can be checked without
    // a message box waiting for an answer.
    const prmtablegridtest::TBoxerScope boxes;
    TApplyDocStateForm* form = MakeForm(ReviewMove());
    // The descriptor row is still empty here. Only the modal result differs between this call and
    // the Cancel below, so the check of required values depends on how the dialog is closed.
    EXPECT_FALSE(form->ValidateClose(mrOk));
    EXPECT_FALSE(boxes.Boxer->Messages.empty());
    EXPECT_TRUE(form->ValidateClose(mrCancel)) << "Cancel needs no values";
    SetValue(*form, 0, "ص/2024/119");
    EXPECT_TRUE(form->ValidateClose(mrOk));
}

TEST_F(TApplyDocStateTest, ASignatureIsCheckedWithTheItemsOwnMove) {
    ASSERT_NE(LogInManager(), nullptr);
    TApplyDocStateForm* form = MakeForm(ReviewMove());
    SetValue(*form, 0, "ص/2024/120");
    form->SetSignature(ApplyStateSignature());
    const Int64 item = form->WriteDocState();
    // The hash is text of exactly 32 characters, stored beside the signature; of the signature
    // itself only its presence is checked here.
    EXPECT_EQ(Sql("select length(\"DstmESign\") > 0 and length(\"DstmEHash\") = 32 from \"DocStageItems\""), "t");

    // Shown later, the record stands at stage 2 already: the item's own stages and sign count.
    TDocStateInfo shown = Record(cLetter, "خطاب إلى الوزارة", 9000000040);
    shown.Stage = 2;
    // Names the item that ReadDocState loads. Without it the form would know the record but not
    // which of its moves to show.
    shown.StageID = item;
    TApplyDocStateForm* view = MakeForm(shown);
    view->ReadDocState();
    ASSERT_NE(view->Signature(), nullptr);
    EXPECT_EQ(view->Signature()->Width(), 200);
    EXPECT_EQ(view->CaptionLbl.Caption(), "إرسال للمراجعة");
    // This is the name of stage 1, the stage the item started from, although the record passed in
    // says stage 2.
    EXPECT_EQ(view->FromStageEdit.Text(), "جديد");
    EXPECT_EQ(view->AcsSignsEdit.Text(), "موافقة");
    EXPECT_EQ(view->StatusBar.Text(0), "ID [" + std::to_string(item) + "]");
    EXPECT_EQ(view->StatusBar.Text(1).size(), 19u) << view->StatusBar.Text(1);
    ASSERT_EQ(view->DurDescriptorsGrid().RowCount(), 1);
    EXPECT_EQ(view->DurDescriptorsGrid().ValueCol()->ReadRowValue<std::string>(0), "ص/2024/120");

    // Changes the stored sign behind the dialog's back and leaves signature and hash alone. The
    // same record is then read again, so the only difference from the reading above is that the
    // hash no longer fits the item.
    Run("update \"DocStageItems\" set \"DstmSign\" = 2");
    TApplyDocStateForm* changed = MakeForm(shown);
    changed->ReadDocState();
    EXPECT_EQ(changed->Signature(), nullptr) << "a sign changed after signing hides the signature";
}

TEST_F(TApplyDocStateTest, TheDialogWritesOnlyWhileTheUserHoldsTheCheckOut) {
    ASSERT_NE(LogInManager(), nullptr);
    TvqrAgent* agent = vqrAgent();
    ASSERT_NE(agent, nullptr);
    const prmtablegridtest::TBoxerScope boxes;
    EXPECT_FALSE(ApplyDocState::DoShowDocState(Record(cLetter, "", 0))) << "no stage item: nothing opens";

    // The check-out is for muniment 7 and the same letter that ReviewMove() moves; a lock on
    // another record would not cover the move.
    ASSERT_TRUE(agent->UserLockMuniment(7, cLetter, "خطاب إلى الوزارة"));
    // The handler is set before the dialog is opened, since DoApplyDocState does not return until
    // the dialog closes and nothing after it could click a button.
    vqetest::OnDialog<TApplyDocStateForm>([](TApplyDocStateForm& Form) { Form.CancelBtn.Click(); });
    EXPECT_FALSE(ApplyDocState::DoApplyDocState(ReviewMove()));
    EXPECT_EQ(StageItems(), "") << "cancelled";

    // OK without the required value keeps the dialog; with it the move is written.
    bool keptOpen = false;
    // The first handler presses OK with the value missing, which leaves the dialog open. It then
    // sets a second handler that finds the same dialog again, fills the value and presses OK once
    // more. The flag may be captured by reference because both run before DoApplyDocState returns.
    vqetest::OnDialog<TApplyDocStateForm>([&](TApplyDocStateForm& Form) {
        Form.OKBtn.Click();
        vqetest::OnDialog<TApplyDocStateForm>(
            [&](TApplyDocStateForm& Again) {
                keptOpen = Again.Visible();
                Again.DurDescriptorsGrid().SetActiveRow(0);
                Again.DurDescriptorsGrid().ValueCol()->SetAsString("ص/2024/121");
                Again.OKBtn.Click();
            },
            50);
    });
    EXPECT_TRUE(ApplyDocState::DoApplyDocState(ReviewMove()));
    EXPECT_TRUE(keptOpen);
    // Three attempts have been made so far, one cancelled, one refused and one accepted, and only
    // the last may have left an item.
    EXPECT_EQ(Sql("select count(*) from \"DocStageItems\""), "1");

    // The clerk takes the record over on another connection while the dialog is open.
    boxes.Boxer->Messages.clear();
    vqetest::OnDialog<TApplyDocStateForm>([&](TApplyDocStateForm& Form) {
        // This runs while the dialog is already open, so a check made only on opening would miss
        // it. The user's lock row is emptied rather than deleted, and the clerk then gets a row
        // for the same record.
        Run("update \"MunLocks\" set \"MnlcMuniment\" = null, \"MnlcID\" = null");
        Run("insert into \"MunLocks\" (\"MnlcUser\", \"MnlcMuniment\", \"MnlcID\", \"MnlcName\") values (" +
            std::to_string(Clerk) + ", 7, 5000000001, 'x')");
        Form.DurDescriptorsGrid().SetActiveRow(0);
        Form.DurDescriptorsGrid().ValueCol()->SetAsString("ص/2024/122");
        Form.OKBtn.Click();
    });
    EXPECT_TRUE(ApplyDocState::DoApplyDocState(ReviewMove())) << "the caller closes its form";
    // The one item is still that of the accepted move above. The true result only tells the caller
    // to close, so the table has to be looked at to see that nothing was written.
    EXPECT_EQ(Sql("select count(*) from \"DocStageItems\""), "1") << "nothing written";
    ASSERT_FALSE(boxes.Boxer->Messages.empty());
    EXPECT_NE(boxes.Boxer->Messages.back().find(std::string(ApplyDocState::LostCheckOutMessage)), std::string::npos);
}

TEST_F(TApplyDocStateTest, TheMoveDialogInTheLanguagesDirections) {
    ASSERT_NE(LogInManager(), nullptr);
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* OK;
        const char* Picture;
    } cases[] = {{"Arabic", true, "موافق", "apply-doc-state-rtl.png"},
                 {"English", false, "OK", "apply-doc-state-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Picture);
        // The start language is chosen before the languages are loaded, so that loading picks it
        // up; it holds for this round of the loop only.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        // The positions checked below make sense only in the right direction, so a wrong one ends
        // the test here.
        ASSERT_EQ(Application()->BiDiMode() == bdRightToLeft, c.RightToLeft);
        TApplyDocStateForm* form = MakeForm(ReviewMove());
        form->SetSignature(ApplyStateSignature());
        form->NoteEdit.SetText(c.RightToLeft ? "أرسل للمدير العام" : "Sent to the director");
        form->Show();
        // Showing a form leaves events waiting; they are worked off before positions are read and
        // the picture is taken.
        prmdbformtest::Drain();
        EXPECT_EQ(form->UseRightToLeftAlignment(), c.RightToLeft);
        // One comparison serves both directions: in Arabic the button must start in the right
        // half, in English it must not.
        EXPECT_EQ(form->OKBtn.Left() > form->ClientWidth() / 2, c.RightToLeft) << "OK on the reading side";
        EXPECT_EQ(form->NoteEdit.Left() > form->ESignImage.Left(), c.RightToLeft);
        EXPECT_EQ(form->OKBtn.Caption(), c.OK);
        vqetest::SavePicture(form->Widget()->grab().toImage(), pictures, c.Picture);
        form->Hide();
        // The form is freed before the round ends, so none made in one language is still there
        // when the next is loaded.
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}

} // namespace
