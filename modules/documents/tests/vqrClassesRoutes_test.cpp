// Workflow routes and the workflow statements on a firm database of the test
// PostgreSQL (its schema with the documents project): routes as a user sees
// them, the route condition, the user's workflow list per criterion, the
// journal family, and the filters of the workflow reports' seed.
#include "modules/documents/vqrClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// The agent under test, made concrete by its class name alone and inheriting the base
// constructors. SetUp registers it under the same text that ClassName() returns, and the journal
// test later finds it through its base type TvqrAgent.
class TvqrRoutesTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TvqrRoutesTestAgent"; }
};

// Counts overlapping occurrences too, because each search restarts one character after the last
// hit: "aa" in "aaa" gives 2. An empty part would match at every position, the end included, so
// pass a real text.
size_t CountOf(std::string_view vText, std::string_view vPart) {
    size_t count = 0;
    for (size_t at = vText.find(vPart); at != std::string_view::npos; at = vText.find(vPart, at + 1))
        ++count;
    return count;
}

// Letters (type 30, with journals and departments) and notes (type 31, no
// journal column) in workflow. Stages: 1 "جديد" (initial), 2 "قيد المراجعة",
// 3 "معتمد" (final). Routes of type 30: 70 from stage 1 and 71 from stage 2
// (the user's own documents only), each with two actions; route 72 of type
// 31 has no action and another group.
class TvqrRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        // The list of document classes is shared by the whole process. It is emptied here and
        // again in TearDown, so a class left by one test cannot add its rows to the statements of
        // the next.
        DocTypeClasses().Clear();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TvqrRoutesTestAgent>("TvqrRoutesTestAgent");
        // The document ids of this fixture lie above 5000000000, beyond a 32-bit integer, so the
        // id columns must be bigint and the code under test must carry them as 64-bit values.
        Exec(*Admin, "create table \"TstLetters\" (\"LtrID\" bigint primary key, \"LtrMuniment\" integer, "
                     "\"LtrJournal\" bigint, \"LtrName\" text, \"LtrCreateDate\" timestamp, \"LtrSession\" bigint, "
                     "\"LtrNumber\" text, \"LtrNote\" text, \"LtrDepartment\" integer, \"LtrType\" integer)");
        Exec(*Admin, "create table \"TstNotes\" (\"NotID\" bigint primary key, \"NotMuniment\" integer, "
                     "\"NotTitle\" text, \"NotDate\" timestamp, \"NotSession\" bigint, \"NotType\" integer)");
        Exec(*Admin, "insert into \"Departments\" (\"ElmID\", \"ElmName\") values (40, 'الإدارة المالية'), "
                     "(41, 'المشتريات')");
        // The user's departments are named through a group: "clerk" gets group 600, whose single
        // item is department 40. That is where the '{40}' in his route condition comes from.
        Exec(*Admin, "insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") values (600, 'أقسام', '{40}')");
        // The users come before groups 500 and 501, because those groups list the users' ids and
        // the database hands out the ids at insertion. "nobody" goes into neither group, so no
        // route is his.
        AddUser("clerk", 600);
        AddUser("other", 0);
        AddUser("nobody", 0);
        Clerk = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'"));
        Other = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'other'"));
        // Route groups hold user ids as an array literal, for instance '{12}' if the clerk's id
        // were 12. Routes 70 and 71 name group 500 and route 72 names group 501.
        Exec(*Admin, "insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") values "
                     "(500, 'المراجعون', '{" +
                         std::to_string(Clerk) +
                         "}'), "
                         "(501, 'آخرون', '{" +
                         std::to_string(Other) + "}')");
        // A document belongs to a user through its session: the row's session id leads to SesUser.
        // Session 9000000001 makes a document the clerk's own, 9000000002 makes it the other
        // user's.
        Exec(*Admin, "insert into \"Sessions\" (\"SesID\", \"SesUser\") values (9000000001, " + std::to_string(Clerk) +
                         "), (9000000002, " + std::to_string(Other) + ")");
        Exec(*Admin, "insert into \"ArcStages\" (\"AcsID\", \"AcsName\", \"AcsIsFinal\", \"AcsColor\") values "
                     "(1, 'جديد', false, 255), (2, 'قيد المراجعة', false, 65280), (3, 'معتمد', true, 16711680)");
        Exec(*Admin, "insert into \"AcsSigns\" (\"AcssID\", \"AcssName\", \"AcssIsDeny\", \"AcssIsApprove\", "
                     "\"AcssColor\") values (1, 'موافقة', false, true, 1), (2, 'رفض', true, false, 2)");
        // DtsNumber orders the stages inside one type. Stage 1 has number 0 in both types, and the
        // expected lists show documents without any step standing there.
        Exec(*Admin, "insert into \"DctStages\" (\"DtsType\", \"DtsStage\", \"DtsNumber\") values "
                     "(30, 1, 0), (30, 2, 1), (30, 3, 2), (31, 1, 0)");
        // The rows go in with 71 before 70, so a result in order of insertion would differ from
        // the order the tests expect.
        Exec(*Admin, "insert into \"DctRoutes\" (\"DtrID\", \"DtrType\", \"DtrStage\", \"DtrUsers\", "
                     "\"DtrIsUserDocs\", \"DtrUseDepartment\") values "
                     "(71, 30, 2, 500, true, false), (70, 30, 1, 500, false, true), (72, 31, 1, 501, false, false)");
        // The actions are also inserted out of order. Sorted by number and then route they read
        // 70/1, 71/1, 70/2, 71/2, which is the order the first test checks.
        Exec(*Admin,
             "insert into \"DtrActions\" (\"DraMaster\", \"DraNumber\", \"DraName\", \"DraStage\", \"DraSign\", "
             "\"DraActionGuid\") values "
             "(70, 2, 'رفض الطلب', 3, 2, ''), (71, 1, 'اعتماد', 3, 1, 'PostBill'), "
             "(70, 1, 'إرسال للمراجعة', 2, 1, ''), (71, 2, 'إعادة', 1, 2, '')");
        // Letters: 5000000001 new (no step), 5000000002 reviewed by the clerk,
        // 5000000003 approved, 5000000004 of another department, no step.
        Exec(*Admin, "insert into \"TstLetters\" values "
                     "(5000000001, 7, 9000000040, 'خطاب إلى الوزارة', '2024-02-29 13:45:00', 9000000001, 'L-1', "
                     "'عاجل', 40, 30), "
                     "(5000000002, 7, 9000000041, 'O''Brien letter', '2024-03-01 09:00:00', 9000000001, 'L-2', '', "
                     "40, 30), "
                     "(5000000003, 7, 9000000012, 'Third', '2024-03-02 09:00:00', 9000000002, 'L-3', '', 40, 30), "
                     "(5000000004, 7, 9000000040, 'Fourth', '2024-03-03 09:00:00', 9000000002, 'L-4', '', 41, 30)");
        Exec(*Admin,
             "insert into \"TstNotes\" values (5000000005, 8, 'A note', '2024-03-04 10:00:00', 9000000002, 31)");
        // Letter 5000000003 has two steps, and the later one, into stage 3, must count as its
        // current stage. The other letters and the note have at most one step, so this letter is
        // the one that tells "last step" from "some step".
        Exec(*Admin, "insert into \"DocStageItems\" (\"DstmMuniment\", \"DstmRefID\", \"DstmStage\", \"DstmSign\", "
                     "\"DstmCreateDate\", \"DstmNote\") values "
                     "(7, 5000000002, 2, 1, '2024-03-05 08:00:00', 'راجعه المحاسب'), "
                     "(7, 5000000003, 2, 1, '2024-03-05 08:00:00', ''), "
                     "(7, 5000000003, 3, 1, '2024-03-06 08:00:00', 'final')");
        // A chain of three levels: 9000000012 is the root, 9000000040 its child and 9000000041 its
        // grandchild. Three levels are needed to show that a family reaches one step up and one
        // step down and no further.
        Exec(*Admin, "insert into \"Journals\" (\"JurID\", \"JurParent\") values (9000000012, 0), "
                     "(9000000040, 9000000012), (9000000041, 9000000040)");
        // The column names are passed by position in the same order for both classes. The notes'
        // table has no journal, number, note or department column, so those places stay empty in
        // the second call.
        TDocTypeClass::Create("TstLetters", "TstLetters", "LtrID", "LtrMuniment", "LtrJournal", "LtrName",
                              "LtrCreateDate", "LtrSession", "LtrNumber", "LtrNote", "LtrDepartment", "LtrType");
        TDocTypeClass::Create("TstNotes", "TstNotes", "NotID", "NotMuniment", "", "NotTitle", "NotDate", "NotSession",
                              "", "", "", "NotType");
    }
    // The sessions made by LogIn are owned by the list cleared here, so the raw pointers the tests
    // hold end with it.
    void TearDown() override {
        prmEngines::Core()->Sessions()->Clear();
        DocTypeClasses().Clear();
    }

    // Zero departments are stored as SQL null, not as group 0. The login is written into the
    // statement as it stands, so give a name without quotes. The password must stay "pw", because
    // LogIn sends that for every user but the administrator.
    void AddUser(const std::string& vLogin, Integer vDepartments) {
        Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
                     "\"UsrDepartments\") values ('" +
                         vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "', " +
                         (vDepartments != 0 ? std::to_string(vDepartments) : std::string("null")) + ")");
    }
    // Returns a pointer that the session list owns and that lives until TearDown. A failed connect
    // is reported as a test failure but the session is still returned, so later failures in the
    // same test may only follow from it.
    TvqeSession* LogIn(const std::string& vLogin = vqetest::sAdminName) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The raw pointer must be taken before the move, since the unique_ptr is empty afterwards.
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(session->Connect(params));
        return session;
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    // The DwfID of the rows of the statement, in its order, joined by ",".
    std::string Ids(TvqeSession* vSession, const TvqrWorkflowStatement& vStatement) {
        std::string ids;
        prmDB::TRExecute(
            *vSession->Transaction(),
            [&](TkvcSQLCommand& Command) {
                // The parameters belong to the command's text, so the text is set first and the
                // values are bound to it before Execute.
                Command.SetSQLText(vStatement.SQL().str());
                vStatement.BindParams(Command);
                // An empty result never enters the loop and leaves "", which the tests use to say
                // that a user sees nothing.
                for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
                    ids += (ids.empty() ? "" : ",") + kvFields::ReadAsString(Command.Fields()->FieldByName("DwfID"));
            },
            false);
        return ids;
    }

    // Declared before the connection, so it is destroyed after it: the connection is closed by the
    // time the database goes.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    Integer Clerk = 0;
    Integer Other = 0;
};

// Four rows come from the two actions of routes 70 and 71. Route 72 has no action and still
// appears, as a fifth and last row with empty names and zero stage and sign. The rows run by
// action number first and by route second.
TEST_F(TvqrRoutesTest, TwoRoutesOfTwoActionsGiveFourRowsByActionNumber) {
    TvqeSession* session = LogIn("clerk");
    TDctRoutes routes(session);
    routes.Load();
    struct TRow {
        Integer DtrID;
        const char* DraName;
        Integer DraStage, DraSign;
        bool IsUserStage, IsUserDocs, UseDepartment, AcsIsFinal, IsDeny, IsApprove;
        const char* StageName;
        const char* DraStageName;
        const char* SignName;
    };
    const TRow expected[] = {
        {70, "إرسال للمراجعة", 2, 1, true, false, true, false, false, true, "جديد", "قيد المراجعة", "موافقة"},
        {71, "اعتماد", 3, 1, true, true, false, false, false, true, "قيد المراجعة", "معتمد", "موافقة"},
        {70, "رفض الطلب", 3, 2, true, false, true, false, true, false, "جديد", "معتمد", "رفض"},
        {71, "إعادة", 1, 2, true, true, false, false, true, false, "قيد المراجعة", "جديد", "رفض"},
        {72, "", 0, 0, false, false, false, false, false, false, "جديد", "", ""},
    };
    // Fatal on purpose of the loop below, which reads five items by index.
    ASSERT_EQ(routes.Count(), 5);
    for (Integer i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TDctRoute& route = *routes.Items(i);
        const TRow& row = expected[i];
        EXPECT_EQ(route.DtrID, row.DtrID);
        EXPECT_EQ(route.DraName, row.DraName);
        EXPECT_EQ(route.DraStage, row.DraStage);
        EXPECT_EQ(route.DraSign, row.DraSign);
        EXPECT_EQ(route.IsUserStage, row.IsUserStage);
        EXPECT_EQ(route.DtrIsUserDocs, row.IsUserDocs);
        EXPECT_EQ(route.DtrUseDepartment, row.UseDepartment);
        EXPECT_EQ(route.AcsIsFinal, row.AcsIsFinal);
        EXPECT_EQ(route.AcssIsDeny, row.IsDeny);
        EXPECT_EQ(route.AcssIsApprove, row.IsApprove);
        EXPECT_EQ(route.DtrStageName, row.StageName);
        EXPECT_EQ(route.DraStageName, row.DraStageName);
        EXPECT_EQ(route.DraSignName, row.SignName);
    }
    EXPECT_EQ(routes.Items(1)->DraActionGuid, "PostBill");
    // The user's rows run 70, 71, 70, 71, so each one changes the route and the count is 4,
    // although there are two distinct routes. Sorting the rows by route would make it 2. Row 72 is
    // not counted because the clerk is outside its group.
    EXPECT_EQ(routes.UserStages(), 4) << "one per change of DtrID among the user's rows";

    // A reload starts afresh.
    routes.Load();
    // Five again, not ten: Load replaces the rows instead of adding to them.
    EXPECT_EQ(routes.Count(), 5);
}

// Follows three kinds of user through the same two calls: one with routes, an administrator, and
// one with neither. The count of terms matches UserStages() from the test above, so a change to
// how rows are counted shows in both.
TEST_F(TvqrRoutesTest, TheRouteConditionHasOneTermPerChangeOfRouteAndNoneForAnAdministrator) {
    TvqeSession* clerk = LogIn("clerk");
    TDctRoutes routes(clerk);
    routes.Load();
    // CheckUserDocs adds its condition to the gather it is given, so the test can read the
    // condition alone without running a statement.
    TSQLGather gather("DwfCTE");
    routes.CheckUserDocs(gather);
    const std::string where = gather.Where.str();
    // Four terms, one for each change of route, joined by three "or". Routes 70 and 71 appear
    // twice each, which repeats a condition but does not change the rows it keeps.
    EXPECT_EQ(CountOf(where, "\"DwfDocType\" = 30"), 4u) << where;
    EXPECT_EQ(CountOf(where, " or "), 3u) << where;
    EXPECT_EQ(CountOf(where, "\"SesUser\" = " + std::to_string(Clerk)), 2u) << "route 71 keeps his own documents";
    EXPECT_EQ(CountOf(where, "\"DwfDepartment\" = any('{40}')"), 2u) << "route 70 keeps his departments'";
    EXPECT_EQ(where.find("\"DwfDocType\" = 31"), std::string::npos) << "route 72 is another group's";

    // His list: letters of his department at stage 1 (route 70), and his own
    // letters at stage 2 (route 71); not the approved one, not the other
    // department's, not the note.
    EXPECT_EQ(Ids(clerk, routes.SelectUserDocs({})), "5000000001,5000000002");
    ASSERT_TRUE(clerk->Disconnect());

    TvqeSession* admin = LogIn();
    TDctRoutes adminRoutes(admin);
    adminRoutes.Load();
    // Zero user stages has two outcomes. For an administrator the condition stays empty and
    // everything is listed, while for the user "nobody" below the same zero must lead to an empty
    // list.
    EXPECT_EQ(adminRoutes.UserStages(), 0) << "the administrator is in no group";
    TSQLGather all("DwfCTE");
    adminRoutes.CheckUserDocs(all);
    EXPECT_EQ(all.Where.str(), "");
    EXPECT_EQ(Ids(admin, adminRoutes.SelectUserDocs({})), "5000000001,5000000002,5000000003,5000000004,5000000005")
        << "every class, by kind then id";
    ASSERT_TRUE(admin->Disconnect());

    // A user who acts on no route sees nothing, rather than everything.
    TvqeSession* nobody = LogIn("nobody");
    TDctRoutes none(nobody);
    none.Load();
    EXPECT_EQ(none.UserStages(), 0);
    EXPECT_EQ(Ids(nobody, none.SelectUserDocs({})), "");
}

// Runs as the administrator, for whom no route condition applies, so each difference between the
// lists comes from the criterion alone.
TEST_F(TvqrRoutesTest, TheUsersListFollowsEachCriterion) {
    TvqeSession* admin = LogIn();
    TDctRoutes routes(admin);
    routes.Load();
    // Names and Values run in parallel: the value at one position belongs to the name at the same
    // position.
    struct TCase {
        const char* Name;
        std::vector<std::string> Names;
        std::vector<TValue> Values;
        const char* Ids;
        const char* InSQL; // a text the statement holds, "" for none
    };
    // Stage takes two negative values besides stage ids: -1024 keeps documents that have a stage
    // and -2048 those that have none. Documents without a step fall under the first, as they stand
    // at their initial stage. With FromDate 4 March, letter 5000000002 is out despite its step of
    // 5 March, because it was made on 1 March. With ToDate 3 March, letter 5000000004, made at
    // 09:00 that day, is still in, while letters 5000000002 and 5000000003 fall out by their later
    // steps.
    const TCase cases[] = {
        {"a kind", {"Muniment"}, {TValue::From(Integer(8))}, "5000000005", "\"DwfMuniment\"=8"},
        {"a type", {"Type"}, {TValue::From(Integer(31))}, "5000000005", "\"DwfDocType\"=31"},
        {"a user", {"User"}, {TValue::From(Integer(Other))}, "5000000003,5000000004,5000000005", "\"SesUser\"="},
        {"a stage", {"Stage"}, {TValue::From(Integer(2))}, "5000000002", ""},
        {"a stage of any step",
         {"Stage"},
         {TValue::From(Integer(-1024))},
         "5000000001,5000000002,5000000003,"
         "5000000004,5000000005",
         "is not null"},
        {"no stage", {"Stage"}, {TValue::From(Integer(-2048))}, "", "is null"},
        {"no final stage",
         {"NoFinalStages"},
         {TValue::From(true)},
         "5000000001,5000000002,5000000004,5000000005",
         "\"DstmStageIsFinal\" is null"},
        {"final stages, newest document first",
         {"OnlyFinalStages"},
         {TValue::From(true)},
         "5000000003",
         "order by \"DwfCreateDate\" desc"},
        {"steps or documents from a day",
         {"FromDate", "ToDate"},
         {TValue::From(rtl::EncodeDate(2024, 3, 4)), TValue::From(rtl::EncodeDate(2024, 3, 5))},
         "5000000005",
         "?StageFromDate"},
        {"steps or documents up to a day",
         {"ToDate"},
         {TValue::From(rtl::EncodeDate(2024, 3, 3))},
         "5000000001,5000000004",
         "?StageToDate"},
        {"today", {"TodayStages"}, {TValue::From(true)}, "", "?StageFromDate"},
        {"a text with a quote, bound",
         {"FindText"},
         {TValue::From(std::string("O'Brien"))},
         "5000000002",
         "like ?FindText"},
        {"a stage note", {"FindText"}, {TValue::From(std::string("المحاسب"))}, "5000000002", ""},
        {"an id", {"FindText"}, {TValue::From(std::string("000005"))}, "5000000005", ""},
    };
    // FindText reaches the name, the note of a step and the id: "000005" is found in 5000000005
    // alone. The "today" case is empty because the rows are all dated 2024.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TvqrWorkflowStatement statement = routes.SelectUserDocs(TManagedParams(c.Names, c.Values));
        const std::string sql = statement.SQL().str();
        EXPECT_EQ(Ids(admin, statement), c.Ids);
        // Looks at the first character, so an empty text skips the check.
        if (*c.InSQL != 0) {
            EXPECT_NE(sql.find(c.InSQL), std::string::npos) << sql;
        }
        // Checked for every case, and in both spellings: neither the raw text nor one with its
        // quote doubled may stand in the statement.
        EXPECT_EQ(sql.find("O'Brien"), std::string::npos) << "the text is bound, not written";
        EXPECT_EQ(sql.find("O''Brien"), std::string::npos);
    }

    // The final-stages order replaces the list's own order.
    const std::string finals =
        routes.SelectUserDocs(TManagedParams({"OnlyFinalStages"}, {TValue::From(true)})).SQL().str();
    EXPECT_EQ(finals.find("\"DwfMuniment\", \"DwfID\""), std::string::npos) << finals;
    const std::string plain = routes.SelectUserDocs({}).SQL().str();
    EXPECT_NE(plain.find("order by \"DwfMuniment\", \"DwfID\""), std::string::npos) << plain;
}

// The family of a journal is itself, its parent and its direct children. Each expected list
// follows from where the letters lie: 5000000001 and 5000000004 in 9000000040, 5000000002 in
// 9000000041 and 5000000003 in 9000000012.
TEST_F(TvqrRoutesTest, AJournalKeepsItsFamilyAndLeavesOutTheClassWithoutJournal) {
    TvqeSession* admin = LogIn();
    TvqrAgent* agent = admin->Agents().Find<TvqrAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->EnumWorkflowJurnals(9000000040), "{9000000012,9000000040,9000000041}");
    TDctRoutes routes(admin);
    routes.Load();
    // The links come in no order of their own.
    auto ordered = [&](Int64 vJur) {
        // The order is added to a statement fetched for this call, which gives Ids a fixed
        // sequence to compare.
        TvqrWorkflowStatement statement = routes.SelectDocLinks(vJur);
        statement.Gather.RegisterOrder("DwfID");
        return statement;
    };
    const TvqrWorkflowStatement links = ordered(9000000040);
    const std::string sql = links.SQL().str();
    EXPECT_EQ(sql.find("TstNotes"), std::string::npos) << "the notes have no journal column";
    EXPECT_EQ(Ids(admin, links), "5000000001,5000000002,5000000003,5000000004");
    EXPECT_EQ(Ids(admin, ordered(9000000041)), "5000000001,5000000002,5000000004")
        << "a child without children: itself and its parent";
    EXPECT_EQ(Ids(admin, ordered(9000000012)), "5000000001,5000000003,5000000004")
        << "a parent and its children, not its grandchildren: 9000000041 is 9000000040's";
    EXPECT_EQ(Ids(admin, ordered(123)), "") << "a journal that does not exist keeps nothing";

    // "FromDate" also keeps each class's documents made from that day on.
    TvqrWorkflowStatement from = TvqrDocTypeClassesHelper::GatherWorkflowEX(
        TManagedParams({"FromDate"}, {TValue::From(rtl::EncodeDate(2024, 3, 2) + 0.75)}));
    from.Gather.RegisterOrder("DwfID");
    EXPECT_EQ(Ids(admin, from), "5000000003,5000000004,5000000005") << "from the day's start";
}

TEST_F(TvqrRoutesTest, TheDocumentsAndStagesBlocksListEveryDocument) {
    TvqeSession* admin = LogIn();
    const TvqrWorkflowStatement documents = TvqrDocTypeClassesHelper::GatherWFDocuments();
    std::string users;
    prmDB::TRExecute(
        *admin->Transaction(),
        [&](TkvcSQLCommand& Command) {
            // The order is appended as text, which works because this block does not end in an
            // order of its own.
            Command.SetSQLText(documents.SQL().str() + " order by \"DwfID\"");
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
                users += kvFields::ReadAsString(Command.Fields()->FieldByName("DwfUserName")) + ",";
        },
        false);
    // In id order the first two letters are from the clerk's session and the remaining three
    // documents from the other user's. The trailing comma comes from the loop.
    EXPECT_EQ(users, "clerk,clerk,other,other,other,");

    TvqrWorkflowStatement stages = TvqrDocTypeClassesHelper::WorkflowCTE();
    // The column is boolean and serves as the whole condition. Stage 3 is the single final stage,
    // so one row remains.
    stages.Gather.FilterCustom("\"DwfStageIsFinal\"");
    std::string row;
    prmDB::TRExecute(
        *admin->Transaction(),
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(stages.SQL().str());
            // A fatal assertion inside the lambda leaves the lambda, not the test. The row then
            // stays empty and the comparison below fails as well.
            ASSERT_TRUE(Command.Execute(true));
            ASSERT_EQ(Command.Fields()->Count(), 25);
            row = kvFields::ReadAsString(Command.Fields()->FieldByName("DwfID")) + "|" +
                  kvFields::ReadAsString(Command.Fields()->FieldByName("DwfStageName")) + "|" +
                  kvFields::ReadAsString(Command.Fields()->FieldByName("DwfStageNote"));
        },
        false);
    EXPECT_EQ(row, "5000000003|معتمد|final") << "the current step is the last one";

    // Without any class the blocks still read, as no rows.
    DocTypeClasses().Clear();
    TDctRoutes routes(admin);
    routes.Load();
    EXPECT_EQ(Ids(admin, routes.SelectUserDocs({})), "");
}

TEST(TdwfFiltersReportSeed, TheWorkflowFiltersFollowTheBasesInOrder) {
    std::unique_ptr<TdwfFiltersReportSeed> seed = rtl::New<TdwfFiltersReportSeed>("repMunStages");
    ASSERT_NE(seed->FilterIDs(), nullptr);
    // The comparison covers order and repetition, so moving an id or dropping the second 14 fails
    // the test.
    EXPECT_EQ(seed->FilterIDs()->GetAsArray(), (std::vector<Integer>{10, 11, 12, 14, 1, 2, 3, 14, 25, 26, 27, 28}))
        << "the user filter is offered twice";
}

} // namespace
