// The documents agent on a firm database of the test PostgreSQL (its schema
// with the documents project), registered as the archives plug-in registers
// its descendant: its life with the session, look-ups and commands, the
// level scope of document queries, template copies, paths, check-out locks,
// journal families and the info panel.
#include "modules/documents/vqrClasses.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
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

// The archives plug-in's agent, as it derives it.
class TvqrArchivesTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    // The tests find the agent class by this same text, which is also the name given to
    // RegisterAgents in SetUp, so the two strings have to stay equal.
    std::string ClassName() const override { return "TvqrArchivesTestAgent"; }
};

// Documents of three levels (ids past 32 bits):
//   A            B (2)        C (3)
//   +- A1 (1)    +- B1 (1)    +- C1
//   |  +- A1a
//   +- A2 (3)
//      +- A2a
// Users: "second" of level 2, "own" limited to level 1, "nolevel".
class TvqrAgentTest : public ::testing::Test {
protected:
    // The order matters: the firm database has to exist before Admin can run statements, and the
    // agent class has to be registered before a test calls LogIn, since LogIn looks the agent up
    // among those the session opened.
    void SetUp() override {
        KV_REQUIRE_PG();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TvqrArchivesTestAgent>("TvqrArchivesTestAgent");
        // LvlID is what documents and users store, while LvlNumber is the rank. The ids 101 to 103
        // differ from the ranks 1 to 3, so a comparison that mixes up the two gives a wrong result
        // in the level test.
        Exec(*Admin, "insert into \"Levels\" (\"LvlID\", \"LvlName\", \"LvlNumber\") values "
                     "(101, 'عام', 1), (102, 'خاص', 2), (103, 'سري للغاية', 3)");
        // A null DocLevel marks a document without a level of its own. B1 (101) lies under the
        // higher B (102), and A2a and C1 have no level under parents of 103, so a check of the row
        // alone and a check of its ancestors give different answers.
        Exec(*Admin, "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", \"DocLevel\") values "
                     "(5000000001, 'A', 0, null), (5000000002, 'A1', 5000000001, 101), "
                     "(5000000003, 'A1a', 5000000002, null), (5000000004, 'A2', 5000000001, 103), "
                     "(5000000005, 'A2a', 5000000004, null), (5000000006, 'B', 0, 102), "
                     "(5000000007, 'B1', 5000000006, 101), (5000000008, 'C', 0, 103), "
                     "(5000000009, 'C1', 5000000008, null)");
        AddUser("second", ", \"ElmLevel\"", ", 102");
        AddUser("own", ", \"ElmLevel\", \"UsrLevelLimited\"", ", 101, true");
        AddUser("nolevel");
    }
    // The core's session list outlives the fixture, so it is emptied here, while the firm database
    // and the connection still exist; the fixture's members are destroyed only after TearDown.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // vColumns and vValues are pasted into the statement as they are: each starts with its own
    // comma and both must name the same number of entries. The password is the "pw" that LogIn
    // sends.
    void AddUser(const std::string& vLogin, const std::string& vColumns = {}, const std::string& vValues = {}) {
        Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\"" +
                         vColumns + ") values ('" + vLogin + "', '" + vLogin + "', false, '" +
                         vqeSessions::HashPassword("pw") + "'" + vValues + ")");
    }
    // A session of the core's list logged in as vLogin; its documents agent.
    TvqrAgent* LogIn(const std::string& vLogin = vqetest::sAdminName) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        // The raw pointer is taken before the move because the core's list becomes the owner. The
        // returned agent belongs to that session, so it must not be used after
        // Sessions()->Clear().
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value. A
        // failed login therefore runs on, and callers check the returned agent against null.
        EXPECT_TRUE(session->Connect(params));
        prmEngines::RecentItems()->Clear();
        return session->Agents().Find<TvqrAgent>();
    }
    // Reads through the administrator's connection and not through the agent, so a test checks
    // what was really stored.
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    // The names of the documents a gather selects, sorted and joined by ",".
    std::string Names(const TSQLGather& vGather) { return vqetest::SelectedNames(*Admin, vGather); }

    // Members are destroyed in reverse order: Admin, the connection, goes before Firm, the
    // database it was opened on. Keep Firm declared first.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
};

TEST_F(TvqrAgentTest, TheAgentOpensWithTheSessionAtPriorityTenAndClosesWithIt) {
    const TvqeAgentClass* agentClass = vqeSessions::AgentClasses().Find("TvqrArchivesTestAgent");
    ASSERT_NE(agentClass, nullptr);
    EXPECT_EQ(agentClass->Priority, 10);
    // Registering the class creates no agent; one appears only with a login.
    EXPECT_EQ(vqrAgent(), nullptr);
    TvqrAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(vqrAgent(), agent);
    EXPECT_EQ(agent->ClassName(), "TvqrArchivesTestAgent");
    // The session stays in the core's list after Disconnect, so the null answer below comes from
    // the disconnect and not from the session's removal. The pointer in agent is not used past
    // this point.
    ASSERT_TRUE(vqeSession()->Disconnect());
    EXPECT_EQ(vqrAgent(), nullptr) << "between two sessions there is none";
}

TEST_F(TvqrAgentTest, TheClassLevelSeedsRegisterTheElementArchiveManager) {
    const Int64 before = ArchiveManagers().Count();
    TSeedItems seeds;
    TvqrAgent::InitSeeds(&seeds);
    // The seeds list stays empty: the call's effect here is the one entry added to the
    // ArchiveManagers list.
    EXPECT_EQ(seeds.Count(), 0);
    ASSERT_EQ(ArchiveManagers().Count(), before + 1);
    EXPECT_EQ(ArchiveManagers().Items(before)->ClassName(), "TElmArchiveManager");
    // The list is shared beyond this test, so the added entry is taken out again at the index it
    // was given.
    ArchiveManagers().Delete(before);
}

TEST_F(TvqrAgentTest, AnIdOfZeroSendsNoQuery) {
    // A session that is not connected: any statement would raise.
    std::unique_ptr<TvqeSession> session = rtl::New<TvqeSession>();
    // This agent is built by hand and is not among the session's own agents, so the test closes it
    // itself at the end. It is declared after the session and is thus destroyed before it.
    std::unique_ptr<TvqrAgent> agent = rtl::New<TvqrArchivesTestAgent>(session.get());
    EXPECT_EQ(agent->LookupAttOID(0), "");
    EXPECT_EQ(agent->LookupDocAttachment(0), 0);
    EXPECT_EQ(agent->LookupDocDepartment(0), 0);
    EXPECT_EQ(agent->LookupDocMuniment(0), 0);
    EXPECT_EQ(agent->LookupDocVersion(0), 0);
    EXPECT_FALSE(agent->LookupDocIsBook(0));
    EXPECT_EQ(agent->LookupDocGroup(0), 0);
    EXPECT_EQ(agent->LookupTypeGroup(0), 0);
    EXPECT_EQ(agent->LookupExtensions(0), "");
    EXPECT_EQ(agent->LookupSignColor(0), 0);
    std::string name = "x";
    // The name is passed by reference and may be rewritten by the call; with an id of zero it has
    // to come back as it was.
    agent->RenameAttachment(0, name);
    EXPECT_EQ(name, "x");
    agent->DeleteAttachment(0);
    agent->DeleteDocStageItem(0);
    EXPECT_EQ(agent->EnumWorkflowJurnals(0), "");
    EXPECT_EQ(agent->Muniments(0), nullptr);
    EXPECT_EQ(agent->InsertArcTemplate(0, 5000000001, 0, 0, "x"), 0);
    // The counter-check: on the same unconnected session a real id raises, which shows that the
    // zero ids above returned before reaching the database.
    EXPECT_ANY_THROW((void)agent->LookupDocVersion(5000000001)) << "a real id does ask";
    agent->Close();
}

TEST_F(TvqrAgentTest, LookUpsAnswerTheDocumentsOwnRows) {
    TvqrAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Exec(*Admin, "insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGroup\", \"DctExtension\") values "
                 "(77, 'عقود', 12, '.pdf;.docx')");
    Exec(*Admin, "update \"Documents\" set \"DocType\" = 77, \"DocDepartment\" = 4, \"DocMuniment\" = 9, "
                 "\"DocVersion\" = 3 where \"DocID\" = 5000000002");
    // An element's file with the same reference number and a lower id is not the document's.
    Exec(*Admin, "insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttType\", "
                 "\"AttOID\") values (6000000001, 'Elements', 5000000002, 'شعار.png', 0, 'oid-e'), "
                 "(6000000003, 'Documents', 5000000002, 'عقد.pdf', 0, 'oid-b'), "
                 "(6000000002, 'Documents', 5000000002, 'صورة.png', 1, 'oid-a')");
    // Three rows carry this reference number. 6000000001 drops out by its AttGuid, and 6000000002
    // is a document's file but of AttType 1, so the answer is 6000000003 of AttType 0 although it
    // has the highest id.
    EXPECT_EQ(agent->LookupDocAttachment(5000000002), 6000000003);
    EXPECT_EQ(agent->LookupAttOID(6000000003), "oid-b");
    EXPECT_EQ(agent->LookupDocDepartment(5000000002), 4);
    EXPECT_EQ(agent->LookupDocMuniment(5000000002), 9);
    EXPECT_EQ(agent->LookupDocVersion(5000000002), 3);
    // The group is reached in two steps: the document's DocType is 77, and type 77 has DctGroup
    // 12. LookupTypeGroup below starts at the second step.
    EXPECT_EQ(agent->LookupDocGroup(5000000002), 12);
    EXPECT_EQ(agent->LookupTypeGroup(77), 12);
    EXPECT_EQ(agent->LookupExtensions(77), ".pdf;.docx");
    // A document counts as a book when others lie under it: A1 has the child A1a, which itself has
    // none.
    EXPECT_TRUE(agent->LookupDocIsBook(5000000002));
    EXPECT_FALSE(agent->LookupDocIsBook(5000000003)) << "no children";
    EXPECT_EQ(agent->LookupDocVersion(5999999999), 0) << "no row";
    EXPECT_EQ(agent->LookupDocAttachment(5000000009), 0);
}

TEST_F(TvqrAgentTest, RenamingKeepsAQuoteAndAnEmptyNameShowsTheFileNameAgain) {
    TvqrAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Exec(*Admin, "insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttCaption\") "
                 "values (6000000010, 'Documents', 5000000001, 'scan-0001.pdf', 'قديم')");
    // Holds single quotes, a double quote, a semicolon and a comment mark. The caption must be
    // stored character for character, so it has to reach the statement as a value and not as SQL
    // text.
    std::string name = "عقد 'المبنى' الأول\"; drop table \"Documents\"; --";
    agent->RenameAttachment(6000000010, name);
    EXPECT_EQ(Sql("select \"AttCaption\" from \"Attachments\" where \"AttID\" = 6000000010"), name);
    std::string cleared;
    // An empty caption is stored as null, and the by-reference argument comes back holding
    // AttName, so the caller can show the file name at once.
    agent->RenameAttachment(6000000010, cleared);
    EXPECT_EQ(cleared, "scan-0001.pdf");
    EXPECT_EQ(Sql("select \"AttCaption\" from \"Attachments\" where \"AttID\" = 6000000010"), "<null>");
    agent->DeleteAttachment(6000000010);
    EXPECT_EQ(Sql("select count(*) from \"Attachments\""), "0");
}

TEST_F(TvqrAgentTest, DocumentLevelsKeepWhatTheUserAndAllAncestorsMaySee) {
    // ClearLevels empties the session's level list after login; the Levels table and the documents
    // keep their levels.
    struct TCase {
        const char* Name;
        const char* Login;
        bool ClearLevels;
        const char* Visible;
        const char* Condition; // in the statement; "" for no level scope at all
    };
    // A document shows only if it and its whole chain of parents qualify. For "own" (101), A has
    // no level and A1 has 101, so A1a shows too; A2 is 103 and hides A2a; B is 102 and hides B1,
    // although B1 itself is 101. "second" has number 2, which admits 101 and 102 and so adds B and
    // B1. "nolevel" is left with documents without a level: A alone, since A1 hides A1a and C
    // hides C1.
    const TCase cases[] = {
        {"administrator", vqetest::sAdminName, false, "A,A1,A1a,A2,A2a,B,B1,C,C1", ""},
        {"no levels defined", "second", true, "A,A1,A1a,A2,A2a,B,B1,C,C1", ""},
        {"level-limited", "own", false, "A,A1,A1a", "((\"DocLevel\" is null) or (\"DocLevel\" = 101))"},
        {"LevelNumber 2 of 1-3", "second", false, "A,A1,A1a,B,B1",
         "((\"DocLevel\" is null) or (\"DocLevel\" in (101,102)))"},
        {"none qualifying", "nolevel", false, "A", "\"DocParent\" = 0 and (\"DocLevel\" is null) union all"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TvqrAgent* agent = LogIn(c.Login);
        ASSERT_NE(agent, nullptr);
        // Has to come before AppendDocLevels, which decides from the session's levels whether a
        // scope is added at all.
        if (c.ClearLevels) agent->Session()->Levels().Clear();
        TSQLGather gather(std::string("Documents"));
        gather.RegisterField(std::string("DocName"));
        agent->AppendDocLevels(gather);
        const std::string sql = gather.MakeSelectSQL().str();
        // The statement runs on the administrator's connection and still gives the user's view, so
        // the whole scope lies in the SQL text and none of it depends on who executes it.
        EXPECT_EQ(Names(gather), c.Visible) << sql;
        // Without a scope the gather must be left untouched, with neither a with-clause nor a
        // join.
        if (*c.Condition == 0) {
            EXPECT_TRUE(gather.WithStatement.empty()) << sql;
            EXPECT_TRUE(gather.Joins.empty()) << sql;
        } else {
            EXPECT_NE(sql.find(c.Condition), std::string::npos) << sql;
            EXPECT_NE(sql.find("inner join \"DocLevels\" on \"DclID\" = \"DocID\""), std::string::npos) << sql;
        }
        // Ends this user's session so that the next case logs in with an empty list.
        prmEngines::Core()->Sessions()->Clear();
    }
}

TEST_F(TvqrAgentTest, ATemplateTreeIsCopiedUnderTheParentWithoutCodeOrTemplateName) {
    TvqrAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Exec(*Admin, "insert into \"DocTypes\" (\"ElmID\", \"ElmName\") values (77, 'عقود')");
    // A chain of three, one document per depth. Only the root has a DocTemplateName; the middle
    // one has neither type nor level, to show that nulls are copied as nulls.
    Exec(*Admin, "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", \"DocCode\", \"DocType\", "
                 "\"DocLevel\", \"DocTemplateName\") values "
                 "(7000000001, 'ملف الموظف', 0, '90', 77, 101, 'قالب الموظفين'), "
                 "(7000000002, 'العقود', 7000000001, '01', null, null, null), "
                 "(7000000003, 'عقد العمل', 7000000002, '01', 77, 102, null)");
    const TKeyArray templates = agent->EnumArcTemplates();
    ASSERT_EQ(templates.size(), 1u);
    // The entry is named by DocTemplateName and not by the document's DocName.
    EXPECT_EQ(templates[0].Name, "قالب الموظفين");
    EXPECT_EQ(templates[0].Hit, 1);

    const std::string before = Sql("select count(*) from \"Documents\"");
    EXPECT_EQ(agent->InsertArcTemplate(7999999999, 5000000001, 9, 2000000001, "لا شيء"), 0);
    EXPECT_EQ(Sql("select count(*) from \"Documents\""), before) << "no template, nothing written";

    // 5000000006 is B, the new parent; 9 and 44 are the muniment and element given to the copies,
    // and the last argument names the new root.
    const Int64 root = agent->InsertArcTemplate(7000000001, 5000000006, 9, 44, "ملف أحمد");
    ASSERT_NE(root, 0);
    // Walks down from the new root and prints one "|"-joined record per depth. concat_ws skips
    // nulls, so coalesce puts "-" in their place and keeps the fields in position. Sorting by
    // depth alone is enough because each depth has one document.
    const std::string tree =
        "with recursive t as (select \"DocID\", 0 as depth from \"Documents\" where \"DocID\" = " +
        std::to_string(root) +
        " union all select d.\"DocID\", t.depth + 1 from \"Documents\" d join t on d.\"DocParent\" = t.\"DocID\") "
        "select string_agg(concat_ws('|', t.depth, d.\"DocName\", d.\"DocMuniment\", d.\"DocElement\", "
        "coalesce(d.\"DocType\"::text, '-'), coalesce(d.\"DocLevel\"::text, '-'), coalesce(d.\"DocTemplateName\", "
        "'-')), ';' order by t.depth) from t join \"Documents\" d on d.\"DocID\" = t.\"DocID\"";
    // Only the root takes the new name; muniment 9 and element 44 go to all three. Type and level
    // are kept row by row: 77 and 101, none, 77 and 102. The template name is gone from the root.
    EXPECT_EQ(Sql(tree), "0|ملف أحمد|9|44|77|101|-;1|العقود|9|44|-|-|-;2|عقد العمل|9|44|77|102|-");
    EXPECT_EQ(Sql("select \"DocParent\" from \"Documents\" where \"DocID\" = " + std::to_string(root)), "5000000006");
    // A null DocCode would make this comparison null and not "t", so the check also proves that
    // the copy has a code.
    EXPECT_EQ(Sql("select \"DocCode\" <> '90' from \"Documents\" where \"DocID\" = " + std::to_string(root)), "t")
        << "the copy takes a code of its new parent";
    EXPECT_EQ(agent->EnumArcTemplates().size(), 1u) << "a copy is no template";
}

TEST_F(TvqrAgentTest, APathRunsFromTheDocumentUpToItsRoot) {
    TvqrAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Exec(*Admin, "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\") values "
                 "(8000000001, 'a', 0), (8000000002, 'b', 8000000001), (8000000003, 'c', 8000000002)");
    // The document comes first and its root last, joined by backslashes. An id without a row gives
    // an empty path.
    EXPECT_EQ(agent->DocPath(8000000003), "c\\b\\a");
    EXPECT_EQ(agent->DocPath(8000000001), "a");
    EXPECT_EQ(agent->DocPath(8999999999), "");
    EXPECT_EQ(agent->DocPath(5000000003), "A1a\\A1\\A");
}

TEST_F(TvqrAgentTest, AJournalsFamilyIsItsParentItselfAndItsChildren) {
    TvqrAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The rows go in out of id order, yet the expected lists are ascending. 9000000001 needs 64
    // bits.
    Exec(*Admin, "insert into \"Journals\" (\"JurID\", \"JurParent\", \"JurName\") values "
                 "(41, 40, 'فرع'), (12, 0, 'أصل'), (40, 12, 'القيد'), (9000000001, 0, 'وحيد')");
    EXPECT_EQ(agent->EnumWorkflowJurnals(40), "{12,40,41}");
    // The family reaches one generation each way: 41 is a grandchild of 12 and stays out. A
    // JurParent of 0 means no parent and adds no 0 to the list.
    EXPECT_EQ(agent->EnumWorkflowJurnals(12), "{12,40}");
    EXPECT_EQ(agent->EnumWorkflowJurnals(9000000001), "{9000000001}");
    // A journal that does not exist gives an empty string and not an empty array "{}".
    EXPECT_EQ(agent->EnumWorkflowJurnals(77), "");
}

TEST_F(TvqrAgentTest, ARecordIsCheckedOutByOneUserAtATime) {
    TvqrAgent* manager = LogIn();
    ASSERT_NE(manager, nullptr);
    // Both sessions stay open side by side, and each agent acts for the user of its own session.
    TvqrAgent* second = LogIn("second");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(manager->UserLockMuniment(9, 5000000002, "عقد 'A1'"));
    EXPECT_TRUE(manager->UserLockMuniment(9, 5000000002, "عقد 'A1'")) << "the holder may take it again";
    EXPECT_FALSE(second->UserLockMuniment(9, 5000000002, "A1")) << "never taken twice";
    // The check tells whether the asking user holds the lock, not whether somebody does: at this
    // moment the second user gets false for the same record.
    EXPECT_TRUE(manager->UserCheckMunLocked(9, 5000000002));
    EXPECT_FALSE(second->UserCheckMunLocked(9, 5000000002));
    EXPECT_EQ(Sql("select \"MnlcName\" from \"MunLocks\" where \"MnlcID\" = 5000000002"), "عقد 'A1'");
    // Takes no ids: the lock is released by who holds it. Afterwards the former holder's check
    // turns false and the second user can take the record.
    EXPECT_TRUE(manager->UserUnLockMuniment());
    EXPECT_FALSE(manager->UserCheckMunLocked(9, 5000000002));
    EXPECT_TRUE(second->UserLockMuniment(9, 5000000002, "A1"));
    EXPECT_TRUE(second->UserCheckMunLocked(9, 5000000002));
}

TEST_F(TvqrAgentTest, TheInfoPanelShowsTheDocumentItsPathFilesAndValues) {
    TvqrAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The first file is on A1 and the second on its child A1a. The third has A1's number but
    // belongs to an element, and its large size would show in the totals if it were counted.
    Exec(*Admin, "insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttSize\") values "
                 "(6000000020, 'Documents', 5000000002, 'عقد.pdf', 2048), "
                 "(6000000021, 'Documents', 5000000003, 'ملحق.pdf', 1024), "
                 "(6000000022, 'Elements', 5000000002, 'شعار.png', 999999)");
    Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\") values (5, 'رقم العقد', 0)");
    // Three values share the number and the descriptor. Only the one with the guid "Documents" and
    // version 0 may appear; the others differ in version or in guid.
    Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdVersion\", \"DscdDescriptor\", "
                 "\"DscdValue\") values ('Documents', 5000000002, 0, 5, 'ع-٢٠٢٦/٧'), "
                 "('Documents', 5000000002, 1, 5, 'نسخة أخرى'), ('Elements', 5000000002, 0, 5, 'عنصر')");
    // The provider is handed neither an agent nor a session, so the login above has to come first.
    TvqrInfoProvider provider;
    EXPECT_EQ(provider.Name(), "Documents");
    TManagedParams params;
    std::unique_ptr<TInfoItems> items = provider.FillInfo("5000000002", params);
    ASSERT_NE(items, nullptr);
    std::vector<std::string> lines;
    for (Integer i = 0; i < items->Count(); ++i)
        lines.push_back(items->Items(i).Name + "=" + items->Items(i).Value);
    // An ASSERT, because the checks below index up to lines[7].
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "الوثيقة=A1");
    EXPECT_EQ(lines[1], "المسار=A1\\A");
    EXPECT_EQ(lines[3], "الاسم=عقد.pdf");
    EXPECT_EQ(lines[2], "المستخدم=");
    EXPECT_EQ(lines[4], "الحجم=2.00 KB");
    // The totals take in the documents below: A1's 2048 bytes and A1a's 1024 make two files and
    // 3072 bytes, shown as 3.00 KB. The file lines above show A1's own file only.
    EXPECT_EQ(lines[5], "العدد=2") << "the element's file is not the document's";
    EXPECT_EQ(lines[6], "الحجم=3.00 KB");
    EXPECT_EQ(lines[7], "رقم العقد=ع-٢٠٢٦/٧") << "the value of the document's own version";
    // An unknown document gives an empty list and not a null pointer, so Count() can be called on
    // it directly.
    EXPECT_EQ(provider.FillInfo("5999999999", params)->Count(), 0);
}

TEST_F(TvqrAgentTest, DocumentTypesAndDepartmentsFollowTheUsersDepartmentsGroup) {
    Exec(*Admin, "insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values "
                 "(1001, 'الإدارة', 0), (1002, 'المخازن', 0)");
    // UsrDepartments holds the id of a group and not of a department: the second user's 21 leads
    // to the group whose EmgItems is {1001}.
    Exec(*Admin, "insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") "
                 "values (21, 'أقسام الإدارة', 'Departments', '{1001}')");
    Exec(*Admin, "update \"Users\" set \"UsrDepartments\" = 21 where \"UsrLoginName\" = 'second'");
    Exec(*Admin, "insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"ElmDepartment\") values "
                 "(70, 'عقود', 1001), (71, 'فواتير', 1002), (72, 'عام', null)");
    struct TCase {
        const char* Login;
        const char* Hits; // "id=name" of the marked entries
        const char* Join; // of FilterDepartments; "" for none
    };
    // The second user's group contains 1001 only, so type 71 of department 1002 is not marked, and
    // neither is type 72, which has no department. The administrator gets all three types and no
    // join.
    const TCase cases[] = {
        {vqetest::sAdminName, "70=عقود 71=فواتير 72=عام ", ""},
        {"second", "70=عقود ",
         "inner join \"ElmGroups\" dpt on dpt.\"EmgID\" = 21 and \"DocDepartment\" = any(dpt.\"EmgItems\")"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Login);
        TvqrAgent* agent = LogIn(c.Login);
        ASSERT_NE(agent, nullptr);
        const TKeyArray types = agent->BuildDocTypesArr();
        // The array is indexed by type id, so the highest id, 72, needs 73 slots. The size is the
        // same for the second user: types outside the group are left unmarked and the array is not
        // shortened.
        EXPECT_EQ(types.size(), 73u) << "sized by the highest id";
        std::string hits;
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i].Hit != 0) hits += std::to_string(i) + "=" + types[i].Name + " ";
        EXPECT_EQ(hits, c.Hits);
        TSQLGather gather(std::string("Documents"));
        gather.RegisterField(std::string("DocName"));
        agent->FilterDepartments(gather, std::string("DocDepartment"));
        // The join text begins with a line break, which the expected string has to include;
        // without a filter it is empty.
        EXPECT_EQ(gather.Joins.str(), *c.Join == 0 ? std::string() : "\r\n" + std::string(c.Join));
        prmEngines::Core()->Sessions()->Clear();
    }
}

TEST_F(TvqrAgentTest, CodesVersionsAndArchivesKindsComeFromTheDatabase) {
    TvqrAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The next code follows from the documents directly under the given parent, padded to two
    // digits: two children give "03", three roots (parent 0) give "04", and a document without
    // children starts at "01".
    EXPECT_EQ(agent->NewDocCode(5000000001), "03") << "after A1 and A2";
    EXPECT_EQ(agent->NewDocCode(0), "04") << "after the roots A, B and C";
    EXPECT_EQ(agent->NewDocCode(5000000009), "01");
    const Cardinal first = agent->NewVersion();
    EXPECT_NE(first, 0u);
    EXPECT_GT(agent->NewVersion(), first);
    Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunSubGuid\", "
                 "\"MunIsInternal\") values (31, 'أرشيف العناصر', 'Archives', 'Elements', true)");
    // The row was inserted after the login, so the session's list of muniments has to be read
    // again before the agent can find 31.
    agent->Session()->ReloadMuniments();
    TArchivesMuniment* kind = agent->Muniments(31);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->Name(), "أرشيف العناصر");
    EXPECT_EQ(agent->Muniments(32), nullptr);
}

} // namespace
