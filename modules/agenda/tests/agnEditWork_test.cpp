// The task state dialog, the list of a task's states and the work card on
// a firm database: a state written with its note and shown again, the
// list's rows newest first, a work shown without a seed (nothing editable),
// a new work of a user without "Date" keeping its day, and what OK writes.
#include "modules/agenda/WriteTskStates.h"
#include "modules/agenda/agnEditWork.h"
#include "modules/agenda/agnGrids.h"
#include "modules/agenda/agnShowTskStates.h"
#include "modules/agenda/tests/agnFormsTesting.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Task states 1 "قيد التنفيذ" and 2 "منتهية" (final); work kind 1 "صيانة".
class TagnEditWorkTest : public agnformstest::TagnFormsTest {
protected:
    void SetUp() override {
        agnformstest::TagnFormsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Run("insert into \"TskStates\" (\"TksID\", \"TksName\", \"TksIsFinal\") overriding system value values "
            "(1, 'قيد التنفيذ', false), (2, 'منتهية', true)");
        Run("insert into \"WokKinds\" (\"WkkID\", \"WkkName\", \"WkkColor\") overriding system value values "
            "(1, 'صيانة', 255)");
    }
    Int64 Task(const std::string& vCaption) {
        return std::stoll(Sql("insert into \"Tasks\" (\"TskUser\", \"TskCaption\", \"TskDate\") values (" +
                              std::to_string(Session->UserID()) + ", '" + vCaption +
                              "', '2030-05-10 10:00') returning \"TskID\""));
    }
};

TEST_F(TagnEditWorkTest, AStateNeedsANoteIsWrittenListedNewestFirstAndShownReadOnly) {
    const Int64 task = Task("تركيب الطابعة");
    EXPECT_FALSE(WriteTskStates::DoWriteTskState(0, 1));
    EXPECT_FALSE(WriteTskStates::DoWriteTskState(task, 0));
    EXPECT_FALSE(WriteTskStates::DoShowTskState(0));
    EXPECT_FALSE(WriteTskStates::DoShowTskState(987654321)) << "no such item: no dialog";
    EXPECT_TRUE(static_cast<bool>(agnGrids::WriteTskStateEntry())) << "the task grid reaches the dialog";

    const struct {
        const char* Note;
        Integer State;
    } states[] = {{"بدأ العمل", 1}, {"انتهى\r\nبنجاح", 2}};
    for (const auto& [note, state] : states) {
        vqetest::OnDialog<TWriteTskStatesForm>([this, note](TWriteTskStatesForm& Form) {
            EXPECT_EQ(Form.TasksEdit.Text(), "تركيب الطابعة");
            ClearMessages();
            EXPECT_FALSE(Form.ValidateClose(mrOk));
            EXPECT_EQ(Errors, std::vector<std::string>{prmLangs::_(WriteTskStates::EmptyNoteMsg)});
            Form.NoteEdit.SetText(note);
            Form.SetModalResult(mrOk);
        });
        EXPECT_TRUE(agnGrids::WriteTskStateEntry()(task, state));
        Run("update \"TskItems\" set \"TstmCreateDate\" = \"TstmCreateDate\" - interval '1 minute'");
    }
    vqetest::OnDialog<TWriteTskStatesForm>([](TWriteTskStatesForm& Form) { Form.SetModalResult(mrCancel); });
    EXPECT_FALSE(WriteTskStates::DoWriteTskState(task, 1));
    EXPECT_EQ(Sql("select count(*) from \"TskItems\""), "2") << "a cancel writes nothing";

    EXPECT_FALSE(agnShowTskStates::DoShowTskStates(0));
    auto* list = Create<TagnShowTskStatesForm>();
    list->ReadData(task);
    ASSERT_EQ(list->TskStatesGrid.RowCount(), 2);
    EXPECT_EQ(list->NoteCol->GetText(0), "انتهى\nبنجاح") << "newest first (the note edit keeps one line break)";
    EXPECT_EQ(list->StateCol->GetText(0), "منتهية");
    EXPECT_EQ(list->StatusBar.Text(0), "انتهى بنجاح") << "the note on one line";
    EXPECT_EQ(list->DateCol->GetText(1).substr(4, 3), "\xE2\x80\x93");

    const Int64 item = std::stoll(Sql("select min(\"TstmID\") from \"TskItems\""));
    vqetest::OnDialog<TWriteTskStatesForm>([](TWriteTskStatesForm& Form) {
        EXPECT_EQ(Form.NoteEdit.Text(), "بدأ العمل");
        EXPECT_TRUE(Form.NoteEdit.ReadOnly());
        EXPECT_FALSE(Form.OKBtn.Visible());
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(WriteTskStates::DoShowTskState(item));
}

TEST_F(TagnEditWorkTest, AWorkShownWithoutASeedIsReadOnlyAndANewOneKeepsItsDay) {
    auto seed = rtl::New<TProcSeed>("UserWorks", TExecuteProc());
    Session->Capsules()->AddNew(std::move(seed));
    TSeedItem* works = Session->Capsules()->Find("UserWorks");
    ASSERT_NE(works, nullptr);

    vqetest::OnDialog<TagnEditWorksForm>([](TagnEditWorksForm& Card) {
        EXPECT_EQ(Card.WorkKindLbl.Caption(), "صيانة{$t-}");
        EXPECT_EQ(Card.UserEdit.Data(), Card.GetSession()->UserID());
        EXPECT_EQ(Card.DateEdit.AsDate(), rtl::EncodeDate(2030, 5, 10));
        Card.NameEdit.SetText("صيانة المكيف");
        Card.FromTimeEdit.SetAsTime(rtl::EncodeTime(9, 0, 0, 0));
        Card.ToTimeEdit.SetAsTime(rtl::EncodeTime(10, 30, 0, 0));
        Card.NoteEdit.SetText("الطابق الثاني");
        Card.SetModalResult(mrOk);
    });
    const Int64 id = agnEditWork::DoNewWork(works, 1, rtl::EncodeDate(2030, 5, 10));
    ASSERT_NE(id, 0);
    EXPECT_EQ(Sql("select concat_ws('|', \"WkdKind\", \"WkdName\", \"WkdDate\", \"WkdFromTime\", \"WkdToTime\", "
                  "\"WkdNote\") from \"WokData\" where \"WkdID\" = " +
                  std::to_string(id)),
              "1|صيانة المكيف|2030-05-10|09:00:00|10:30:00|الطابق الثاني");

    vqetest::OnDialog<TagnEditWorksForm>([](TagnEditWorksForm& Card) {
        EXPECT_EQ(Card.NameEdit.Text(), "صيانة المكيف");
        for (TControl* control : std::vector<TControl*>{&Card.NameEdit, &Card.DateEdit, &Card.FromTimeEdit,
                                                        &Card.ToTimeEdit, &Card.ContactEdit, &Card.NoteEdit})
            EXPECT_FALSE(control->Enabled()) << control->Name();
        EXPECT_FALSE(Card.OKBtn.Enabled());
        Card.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(agnEditWork::DoShowWork(id));

    // A user without "Date": the day stays as given; with "Update" he saves.
    (void)AddUser("tech", "[{\"Name\":\"UserWorks.Update\",\"Security\":2}]");
    (void)LogIn("tech");
    Session->Capsules()->AddNew(rtl::New<TProcSeed>("UserWorks", TExecuteProc()));
    works = Session->Capsules()->Find("UserWorks");
    vqetest::OnDialog<TagnEditWorksForm>([](TagnEditWorksForm& Card) {
        EXPECT_FALSE(Card.DateEdit.Enabled());
        EXPECT_EQ(Card.DateEdit.AsDate(), rtl::EncodeDate(2030, 5, 11));
        Card.NameEdit.SetText("زيارة");
        Card.SetModalResult(mrOk);
    });
    const Int64 second = agnEditWork::DoNewWork(works, 1, rtl::EncodeDate(2030, 5, 11));
    EXPECT_EQ(Sql("select \"WkdDate\"::date from \"WokData\" where \"WkdID\" = " + std::to_string(second)),
              "2030-05-11");
    vqetest::OnDialog<TagnEditWorksForm>([this](TagnEditWorksForm& Card) {
        EXPECT_TRUE(Card.OKBtn.Enabled());
        Card.NameEdit.SetText("");
        ClearMessages();
        EXPECT_FALSE(Card.ValidateClose(mrOk));
        EXPECT_EQ(Errors, std::vector<std::string>{prmLangs::_(agnEditWork::InvalidNameMsg)});
        Card.NameEdit.SetText("زيارة ثانية");
        Card.SetModalResult(mrOk);
    });
    EXPECT_TRUE(agnEditWork::DoEditWork(works, second));
    EXPECT_EQ(Sql("select \"WkdName\" from \"WokData\" where \"WkdID\" = " + std::to_string(second)), "زيارة ثانية");
}

} // namespace
