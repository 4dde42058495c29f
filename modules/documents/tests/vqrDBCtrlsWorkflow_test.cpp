// The workflow controls on a firm database made as the client's first start
// makes it, the documents agent registered as the archives plug-in registers
// it: the definition grids of a document type's stages, routes and actions,
// the documents tree, the user's workflow list and the check-out list.
#include "modules/documents/vqrDBCtrls.h"

#include "core/model/vqeClasses.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adds nothing to the agent but its class name, which has to be the same string that SetUp passes
// to RegisterAgents.
class TvqrWkfCtrlsTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TvqrWkfCtrlsTestAgent"; }
};

// Letters (type 30) run through 1 "جديد", 2 "قيد المراجعة", 3 "معتمد";
// route 70 of the reviewers (group 500: the clerk) leaves stage 1 by three
// actions; type 31 lists stage 1 without a route. Letters 5000000001 (new)
// and 5000000002 (reviewed) wait on the clerk's route.
class TvqrWkfCtrlsTest : public vqetest::TScreensTest {
protected:
    // The order matters: the users come first because the group and the session rows embed the
    // clerk's id, and the document type class comes last because it describes the table created
    // above it.
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // A skip raised in the base fixture returns from that function alone, so without this
        // check the statements below would still run for a skipped test.
        if (IsSkipped()) return;
        // Emptied here as well as in TearDown, so that the letters class created at the end is the
        // sole one a test can meet, whatever ran before it.
        DocTypeClasses().Clear();
        RegisterAgents<TvqrWkfCtrlsTestAgent>("TvqrWkfCtrlsTestAgent");
        Clerk = AddUser("clerk");
        Nobody = AddUser("nobody");
        Run("create table \"TstWkfLetters\" (\"LtrID\" bigint primary key, \"LtrMuniment\" integer, "
            "\"LtrJournal\" bigint, \"LtrName\" text, \"LtrCreateDate\" timestamp, \"LtrSession\" bigint, "
            "\"LtrNumber\" text, \"LtrNote\" text, \"LtrDepartment\" integer, \"LtrType\" integer)");
        // EmgItems is an array literal holding the clerk's user id. Route 70 names group 500 in
        // DtrUsers, and this membership is what later puts the letters on the clerk's workflow
        // list.
        Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") values (500, 'المراجعون', '{" +
            std::to_string(Clerk) + "}')");
        // Both letters carry this session, and through SesUser it leads to the clerk: that is the
        // path by which a record's state gets its User.
        Run("insert into \"Sessions\" (\"SesID\", \"SesUser\") values (9000000001, " + std::to_string(Clerk) + ")");
        Run("insert into \"ArcStages\" (\"AcsID\", \"AcsName\", \"AcsIsFinal\", \"AcsColor\") values "
            "(1, 'جديد', false, 255), (2, 'قيد المراجعة', false, 65280), (3, 'معتمد', true, 16711680)");
        Run("insert into \"AcsSigns\" (\"AcssID\", \"AcssName\", \"AcssIsDeny\", \"AcssIsApprove\", \"AcssColor\") "
            "values (1, 'موافقة', false, true, 32768), (2, 'رفض', true, false, 255)");
        Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\") values (21, 'بيانات المراجعة', "
            "'Workflow'), (22, 'بيانات الرفض', 'Workflow')");
        Run("insert into \"DctStages\" (\"DtsType\", \"DtsStage\", \"DtsNumber\") values (30, 1, 0), (30, 2, 1), "
            "(30, 3, 2), (31, 1, 0)");
        Run("insert into \"DctRoutes\" (\"DtrID\", \"DtrType\", \"DtrStage\", \"DtrUsers\", \"DtrDscGroup\") values "
            "(70, 30, 1, 500, 21)");
        // The three actions cover the cases of an action against its route (stage 1, group 21):
        // the first moves to stage 2 with the same group, the second stays in stage 1 with another
        // group, the third moves to stage 3 with no group at all.
        Run("insert into \"DtrActions\" (\"DraMaster\", \"DraNumber\", \"DraName\", \"DraStage\", \"DraSign\", "
            "\"DraDscGroup\", \"DraActionGuid\") values (70, 0, 'إرسال للمراجعة', 2, 1, 21, ''), "
            "(70, 1, 'حفظ كما هو', 1, null, 22, ''), (70, 2, 'رفض الطلب', 3, 2, null, '')");
        // The values go in by position, so they must follow the column order of the create table
        // above; the last one, 30, is LtrType. The ids exceed 32 bits on purpose, to show up a
        // narrowing anywhere between the table and the grid.
        Run("insert into \"TstWkfLetters\" values "
            "(5000000001, 7, 0, 'خطاب إلى الوزارة', '2024-02-29 13:45:00', 9000000001, 'L-1', 'عاجل', 0, 30), "
            "(5000000002, 7, 0, 'O''Brien letter', '2024-03-01 09:00:00', 9000000001, 'L-2', '', 0, 30)");
        // Maps the columns of the letters table to the roles a document type class knows. The
        // class name given here comes back as Guid in the state info of a workflow row.
        TDocTypeClass::Create("TstWkfLetters", "TstWkfLetters", "LtrID", "LtrMuniment", "LtrJournal", "LtrName",
                              "LtrCreateDate", "LtrSession", "LtrNumber", "LtrNote", "LtrDepartment", "LtrType");
    }
    void TearDown() override {
        vqetest::TScreensTest::TearDown();
        DocTypeClasses().Clear();
    }
    // Folds a one-column text query into a single string, the values parted by blanks, and gives
    // an empty string when there are no rows. The values are joined in the order the inner query
    // delivers them, so a caller that compares several rows must put its own order by into vSQL.
    std::string Rows(const std::string& vSQL) {
        return Sql("select coalesce(string_agg(r, ' '), '') from (" + vSQL + ") t(r)");
    }

    Integer Clerk = 0;
    Integer Nobody = 0;
    vqetest::TRegisteredTakenBack TakenBack;
};

TEST(vqrDBCtrlsWorkflow, PeriodsCountHoursAndMinutes) {
    // The periods are fractions of a day, and hours are not carried over into days: 26 hours 5
    // minutes is 1565 / 1440 days and reads 26:05. Seconds appear when they are not zero. Apart
    // from 0 these fractions have no exact double, so a conversion that cut instead of rounding
    // could come out short.
    const struct {
        double Days;
        const char* Text;
    } cases[] = {
        {(26 * 60 + 5) / 1440.0, "26:05"},
        {(26 * 3600 + 5 * 60 + 9) / 86400.0, "26:05:09"},
        {0, "00:00"},
        {(240 * 60 + 59) / 1440.0, "240:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(vqrDBCtrls::WorkflowPeriodText(c.Days), c.Text);
    }
}

TEST_F(TvqrWkfCtrlsTest, StagesAreWrittenOnceInOrderWithoutGaps) {
    ASSERT_NE(LogInManager(), nullptr);
    auto grid = rtl::New<TvqrDctStagesGrid>();
    grid->ReadGrid(30, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->DtsStageCol()->ReadRowValue<std::string>(1), "قيد المراجعة");

    // The two arrays run in parallel, one entry for a row. Row 2 repeats the stage of row 0, row 5
    // repeats that of row 1, and row 3 is empty, so stages 2, 1 and 3 are left.
    const Integer stages[] = {2, 1, 2, 0, 3, 1};
    const char* names[] = {"قيد المراجعة", "جديد", "قيد المراجعة", "", "معتمد", "جديد"};
    for (Integer row = 0; row < 6; ++row) {
        // SetDataInfo writes to the active row, so the row has to be chosen first. Rows 3 to 5 lie
        // beyond the three that were read.
        grid->SetActiveRow(row);
        grid->DtsStageCol()->SetDataInfo(stages[row], names[row]);
    }
    // Set by hand, so that the save does not hinge on whether filling cells from code marks the
    // grid as changed.
    grid->SetModified(true);
    grid->WriteGrid(30, prmClasses::MakeParams());
    // The numbers are counted over the rows that are kept and not taken from the grid: stage 3
    // stands in row 4 but is stored with number 2.
    EXPECT_EQ(Rows("select \"DtsStage\" || ':' || \"DtsNumber\" from \"DctStages\" where \"DtsType\" = 30 order by "
                   "\"DtsNumber\""),
              "2:0 1:1 3:2")
        << "a repeated stage at its first row, an empty row dropped";
    EXPECT_EQ(Sql("select count(*) from \"DctStages\" where \"DtsType\" = 31"), "1") << "another type untouched";
}

TEST_F(TvqrWkfCtrlsTest, RoutesListOneRowPerActionUnderTheirStages) {
    ASSERT_NE(LogInManager(), nullptr);
    auto grid = rtl::New<TvqrDctRoutesGrid>();
    grid->ReadGrid(30, prmClasses::MakeParams());
    // Stage 1 with route 70's three actions, then stages 2 and 3 without a route.
    ASSERT_EQ(grid->RowCount(), 5);
    // Checked against clNone first, because the comparison of row colours below would prove
    // nothing if the tint were no colour.
    const TColor tint = TvqrDctRoutesGrid::RouteColor();
    EXPECT_NE(tint, clNone);
    // All three rows carry the route's id as their tag, including the two whose stage and users
    // cells are blank, so a row can be traced to its route without reading its cells.
    for (Integer row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->Columns()->GetRowsTag(row), 70);
        EXPECT_EQ(grid->Columns()->GetRowsNumber(row), 1);
        // Stage, users and tint belong to the route and appear on its first row; the rows of the
        // further actions leave them out.
        const bool first = row == 0;
        EXPECT_EQ(grid->DtrStageCol->ReadRowValue<std::string>(row), first ? "جديد" : "");
        EXPECT_EQ(grid->DtrUsersCol->ReadRowValue<std::string>(row), first ? "المراجعون" : "");
        EXPECT_EQ(grid->Columns()->GetRows(row)->Color() == tint, first);
    }
    EXPECT_EQ(grid->DraNameCol->ReadRowValue<std::string>(2), "رفض الطلب");
    EXPECT_EQ(grid->DraSignCol->ReadRowValue<std::string>(2), "رفض");
    EXPECT_EQ(grid->DraStageCol->ReadRowValue<std::string>(0), "قيد المراجعة");
    EXPECT_EQ(grid->Columns()->GetRowsTag(3), 0) << "a stage without routes";
    EXPECT_EQ(grid->DtrStageCol->ReadRowValue<std::string>(3), "قيد المراجعة");
    EXPECT_EQ(grid->DtrUsersCol->ReadRowValue<std::string>(3), "");

    // The same grid is read again for another type, so the five earlier rows must give way to a
    // single one.
    grid->ReadGrid(31, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 1) << "a type without routes lists its stage once";
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 0);
    EXPECT_EQ(grid->DtrStageCol->ReadRowValue<std::string>(0), "جديد");
    // Marked as changed so that the write has a reason to act; the stored stage row must still be
    // there afterwards.
    grid->SetModified(true);
    grid->WriteGrid(31, prmClasses::MakeParams());
    EXPECT_EQ(Sql("select count(*) from \"DctStages\" where \"DtsType\" = 31"), "1") << "the routes grid writes nothing";
}

TEST_F(TvqrWkfCtrlsTest, ActionsKeepingTheRoutesStageShowItEmptyAndSaveIt) {
    ASSERT_NE(LogInManager(), nullptr);
    // These parameters stand for the route being edited. The grid gets the route's id as the
    // master key, but takes the stage and group to compare its actions with from here.
    std::shared_ptr<IMiscParams> route = prmClasses::MakeParams();
    route->AddValue("DtrStage", TValue::From(Integer(1)));
    route->AddValue("DtrDscGroup", TValue::From(Integer(21)));
    auto grid = rtl::New<TvqrDurStatesGrid>();
    grid->ReadGrid(70, route);
    ASSERT_EQ(grid->RowCount(), 3);
    // Action 0 differs from the route in its stage (2 against 1) and shares group 21; action 1 is
    // the reverse, sharing stage 1 and having group 22. In both, the value shared with the route
    // is the one left blank.
    EXPECT_EQ(grid->DrsStateCol->ReadRowValue<std::string>(0), "قيد المراجعة");
    EXPECT_EQ(grid->DrsStateCol->ReadRowValue<std::string>(1), "") << "the route's own stage";
    EXPECT_EQ(grid->DrsDscGroupCol->ReadRowValue<std::string>(0), "") << "the route's own group";
    EXPECT_EQ(grid->DrsDscGroupCol->ReadRowValue<std::string>(1), "بيانات الرفض");

    // Nothing edited: the save still writes, numbered from 0, the route's
    // stage and group where the cells are empty.
    Run("update \"DtrActions\" set \"DraNumber\" = \"DraNumber\" + 10 where \"DraMaster\" = 70");
    // Read again so that the grid holds the shifted rows 10, 11 and 12; reading must also leave
    // the grid unmodified, or the save below would prove nothing about an unedited grid.
    grid->ReadGrid(70, route);
    ASSERT_FALSE(grid->Modified());
    grid->WriteGrid(70, route);
    // Numbers 10 to 12 become 0 to 2. The blank stage of the second action is stored as 1 and the
    // blank group of the first as 21. The third had no group, which also reads as blank, so it
    // gains 21. A missing sign stays null.
    EXPECT_EQ(Rows("select \"DraNumber\" || ':' || \"DraName\" || ':' || coalesce(\"DraStage\"::text, 'null') || ':' "
                   "|| coalesce(\"DraSign\"::text, 'null') || ':' || coalesce(\"DraDscGroup\"::text, 'null') || ':' "
                   "|| coalesce(\"DraAction\"::text, 'null') from \"DtrActions\" where \"DraMaster\" = 70 order by "
                   "\"DraNumber\""),
              "0:إرسال للمراجعة:2:1:21:null 1:حفظ كما هو:1:null:22:null 2:رفض الطلب:3:2:21:null");

    // A nameless action is refused before anything is written.
    const prmtablegridtest::TBoxerScope boxes;
    grid->SetActiveRow(1);
    grid->DrsNameCol->SetAsString("");
    // Hands the grid's checks to the shared validator, which Validate then runs; the refusal is
    // seen in its result and in the message caught by the boxer.
    grid->InitPostValidators();
    EXPECT_FALSE(prmEngines::Validator()->Validate());
    ASSERT_FALSE(boxes.Boxer->Messages.empty());
    EXPECT_NE(boxes.Boxer->Messages.back().find("يجب تحديد الاسم"), std::string::npos);
    EXPECT_EQ(Sql("select count(*) from \"DtrActions\" where \"DraMaster\" = 70 and \"DraName\" = 'حفظ كما هو'"), "1");
}

TEST_F(TvqrWkfCtrlsTest, TheDocumentsTreeKeepsItsKindAndSubtree) {
    Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", \"DocMuniment\", \"DocExt\", \"DocVersion\") "
        "values (101, 'الموارد البشرية', 0, 0, '', 1), (102, 'عقد موظف', 101, 0, '.pdf', 1), "
        "(103, 'صورة الهوية', 102, 0, '.jpg', 1), (104, 'أخرى', 0, 0, '', 1), (105, 'خطاب', 0, 9, '.docx', 1)");
    ASSERT_NE(LogInManager(), nullptr);
    auto tree = rtl::New<TvqrDocumentsTree>();
    // A change of document or kind takes effect with the next Reload, which is why one follows
    // each change in this test.
    tree->Reload();
    EXPECT_NE(tree->FindID(101), nullptr);
    EXPECT_NE(tree->FindID(104), nullptr);
    EXPECT_EQ(tree->FindID(105), nullptr) << "kind 0 shows the documents of no kind only";
    ASSERT_NE(tree->FindID(102), nullptr);
    EXPECT_EQ(tree->FindID(102)->Name(), "عقد موظف.pdf") << "the extension follows the name";
    EXPECT_EQ(tree->FindID(102)->Text(), "عقد موظف");

    // Document 102 becomes the top of the tree: its child 103 stays, while its parent 101 and the
    // unrelated 104 drop out.
    tree->SetDocument(102);
    tree->Reload();
    EXPECT_NE(tree->FindID(102), nullptr);
    EXPECT_NE(tree->FindID(103), nullptr);
    EXPECT_EQ(tree->FindID(101), nullptr) << "only the document and what lies below it";
    EXPECT_EQ(tree->FindID(104), nullptr);

    // The subtree limit is lifted before the kind changes, since document 105 has no parent and
    // does not lie below 102.
    tree->SetDocument(0);
    tree->SetMuniment(9);
    tree->Reload();
    EXPECT_NE(tree->FindID(105), nullptr);
    EXPECT_EQ(tree->FindID(101), nullptr);
}

TEST_F(TvqrWkfCtrlsTest, TheWorkflowListNeedsAStageOfTheUserUnlessAdministrator) {
    // The user nobody belongs to no route's group; the clerk is in group 500 of route 70, which
    // leaves stage 1; the administrator is in no group either but sees both letters.
    const struct {
        const char* User;
        size_t Rows;
    } cases[] = {{"nobody", 0}, {"clerk", 2}, {vqetest::sAdminName, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.User);
        // The names are compared as strings, because comparing the two character pointers would
        // test addresses. The grid is made after the login, so that its rows are those of this
        // user.
        ASSERT_NE(std::string(c.User) == vqetest::sAdminName ? LogInManager() : LogIn(c.User), nullptr);
        auto grid = rtl::New<TvqrDocWorkflowGrid>();
        TManagedParams params;
        params.Force("Muniment").SetAsInteger(7);
        params.Force("FindText").SetAsString("letter");
        grid->ReadData(TManagedParams());
        EXPECT_EQ(size_t(grid->RowCount()), c.Rows);
        grid->ReadData(params);
        // The word is found in the name of the second letter. What counts is that the filters
        // neither open the list to a user without a stage nor empty it for the other two.
        EXPECT_EQ(grid->RowCount() > 0, c.Rows > 0) << "whatever the filters";
    }
}

TEST_F(TvqrWkfCtrlsTest, TheWorkflowListKeepsItsRowAndGivesTheRecordsState) {
    // Letter 5000000002 entered review 26 hours and 5 minutes ago.
    Run("insert into \"DocStageItems\" (\"DstmMuniment\", \"DstmRefID\", \"DstmPriorStage\", \"DstmStage\", "
        "\"DstmSign\", \"DstmCreateDate\", \"DstmNote\") values (7, 5000000002, 1, 2, 1, "
        "localtimestamp - interval '26 hours 5 minutes', 'راجعه المحاسب')");
    ASSERT_NE(LogInManager(), nullptr);
    auto grid = rtl::New<TvqrDocWorkflowGrid>();
    grid->SetBounds(0, 0, 600, 90);
    grid->ReadData(TManagedParams());
    ASSERT_EQ(grid->RowCount(), 2);
    Integer reviewed = -1;
    // The test assumes no order of the rows and looks the letter up by its id.
    for (Integer row = 0; row < grid->RowCount(); ++row)
        if (grid->DwfIDCol->ReadRowValue<std::string>(row) == "5000000002") reviewed = row;
    ASSERT_GE(reviewed, 0);
    // Seconds follow when the clock moved on past the whole minute.
    EXPECT_EQ(grid->DwfPeriodCol->ReadRowValue<std::string>(reviewed).substr(0, 5), "26:05");
    EXPECT_EQ(grid->DwfStageCol->ReadRowValue<std::string>(reviewed), "قيد المراجعة");
    EXPECT_EQ(grid->DwfSignCol->ReadRowValue<std::string>(reviewed), "موافقة");
    EXPECT_EQ(grid->DwfStageNoteCol->ReadRowValue<std::string>(reviewed), "راجعه المحاسب");
    // 32768 is the AcssColor stored for sign 1; the stage has a colour of its own, 65280, which
    // must not be taken instead.
    EXPECT_EQ(grid->Columns()->GetRowsFontColor(reviewed), TColor(32768)) << "the sign's colour";
    EXPECT_EQ(grid->Columns()->GetRowsTag(reviewed), 7);

    grid->SetCurRow(reviewed);
    grid->ReadData(TManagedParams());
    EXPECT_EQ(grid->CurRow(), reviewed) << "a reload keeps the current row";
    // The state info is built from the active row, which is a position of its own beside the
    // current row, so the one is set from the other first.
    grid->SetActiveRow(grid->CurRow());
    // Stage comes from the letter's stage item, DocType from LtrType and User through its session.
    // ToStage, Sign and StageID are 0 although the item has a sign, so nothing of the previous
    // step is passed on as a new decision.
    TDocStateInfo info = grid->ActiveStateInfo();
    EXPECT_EQ(info.RefID, 5000000002);
    EXPECT_EQ(info.Muniment, 7);
    EXPECT_EQ(info.Stage, 2);
    EXPECT_EQ(info.DocType, 30);
    EXPECT_EQ(info.User, Clerk);
    EXPECT_EQ(info.Guid, "TstWkfLetters");
    EXPECT_EQ(info.Name, "O'Brien letter");
    EXPECT_EQ(info.ToStage, 0);
    EXPECT_EQ(info.Sign, 0);
    EXPECT_EQ(info.StageID, 0);
    EXPECT_FALSE(info.Supervisor);
}

TEST_F(TvqrWkfCtrlsTest, CheckOutsAreReleasedByAnAdministratorOnly) {
    const Integer other = AddUser("other");
    // The third row has a user but no record, the form a check-out takes once it is released.
    Run("insert into \"MunLocks\" (\"MnlcUser\", \"MnlcMuniment\", \"MnlcID\", \"MnlcName\") values (" +
        std::to_string(Clerk) + ", 7, 5000000001, 'خطاب إلى الوزارة'), (" + std::to_string(other) +
        ", 7, 5000000002, 'O''Brien letter'), (" + std::to_string(Nobody) + ", null, null, null)");
    ASSERT_NE(LogIn("clerk"), nullptr);
    {
        // The block ends this grid before the administrator logs in, so no grid of the clerk's
        // session is used under the next one.
        auto grid = rtl::New<TvqrMunLockedGrid>();
        grid->ReadData();
        ASSERT_EQ(grid->RowCount(), 2) << "a released row is not listed";
        // Row 1 is the check-out of the other user, while row 0 is the clerk's own. The count
        // afterwards shows that the refusal came before any record was cleared.
        grid->SetActiveRow(1);
        grid->DlgCheckedCol->SetAsBoolean(true);
        EXPECT_THROW((void)grid->UnlockDocuments(), Exception) << "another user's check-out";
        EXPECT_EQ(Sql("select count(*) from \"MunLocks\" where \"MnlcID\" is not null"), "2");
    }
    ASSERT_NE(LogInManager(), nullptr);
    auto grid = rtl::New<TvqrMunLockedGrid>();
    grid->ReadData();
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), Clerk);
    EXPECT_EQ(grid->DlgIDCol->ReadRowValue<std::string>(0), "5000000001");
    EXPECT_EQ(grid->DlgUserCol->ReadRowValue<std::string>(0), "clerk");
    EXPECT_EQ(grid->DlgNameCol->ReadRowValue<std::string>(1), "O'Brien letter");
    // An empty selection gives 0 and raises no error; otherwise the result is the number of
    // check-outs released.
    EXPECT_EQ(grid->UnlockDocuments(), 0) << "nothing ticked";
    grid->SetActiveRow(1);
    grid->DlgCheckedCol->SetAsBoolean(true);
    EXPECT_EQ(grid->UnlockDocuments(), 1);
    // The expected rows are built by the same helper. They are sorted by the number before the
    // colon because as text 10 would come before 9, while the table sorts MnlcUser as a number.
    EXPECT_EQ(Rows("select \"MnlcUser\" || ':' || coalesce(\"MnlcID\"::text, 'null') from \"MunLocks\" order by "
                   "\"MnlcUser\""),
              Rows("select * from (values ('" + std::to_string(Clerk) + ":5000000001'), ('" + std::to_string(Nobody) +
                   ":null'), ('" + std::to_string(other) + ":null')) v(r) order by split_part(r, ':', 1)::int"))
        << "the row is kept, its record cleared";
}

} // namespace
