// Filter-id groups of a logged-in user and their candidate records, on a
// firm database of the test PostgreSQL.
#include "core/model/vqeFilterIDs.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;
using vqetest::TFirmDatabase;

// Answers every question with Answer and keeps what it was asked.
class TAnsweringBoxer : public IMsgBoxer {
public:
    // Keeps the message and its kind before answering, and ignores the choices offered. Answer is
    // read at the time of the call, so a test can change it between two questions.
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind Kind, Integer) override {
        Asked.push_back(Msg);
        Kinds.push_back(Kind);
        return ModalResultOf(Answer);
    }
    // Leaves the caller's text untouched and reports a cancel. It records nothing, so Asked holds
    // only what came through OutMsg.
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return ModalResultOf(mcCancel);
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    TMsgChoice Answer = mcYes;
    // Asked and Kinds grow together, one entry per OutMsg call, so the same index in both belongs
    // to the same question.
    std::vector<std::string> Asked;
    std::vector<TMsgKind> Kinds;
};

// Each test gets a firm database of its own with the same small set of rows, so a test may change
// groups without disturbing another. Rows are written straight through Admin, while the code under
// test works through sessions made by LogIn.
class vqeFilterIDsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        Exec(*Admin, "insert into \"Departments\" (\"ElmID\", \"ElmName\") values (10, 'الرياض'), (11, 'جدة')");
        // Group 5 holds department 11 alone. The user made below has 5 in UsrDepartments, which
        // names this group and not a department, so he is limited to department 11.
        Exec(*Admin, "insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") values (5, 'فرع جدة', '{11}')");
        Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\") values (7, 'فاتورة'), (9, 'سند')");
        // Document types of both departments, one under another.
        Exec(*Admin, "insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"ElmDepartment\") values "
                     "(2147483600, 'عقود', 0, 10), (2147483601, 'عقود الإيجار طويلة الأجل للمستودعات', 2147483600, "
                     "11), (2147483602, 'Letters', 0, 11)");
        // The password is stored hashed, so LogIn("jeddah", "pw") passes the plain text and the
        // session has to match it with this hash.
        Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
                     "\"UsrDepartments\") values ('jeddah', 'jeddah', false, '" +
                         vqeSessions::HashPassword("pw") + "', 5)");
    }
    // Takes this test's boxer out of the message box, so that a later question is not answered by
    // a finished test.
    void TearDown() override { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
    // Without a user the administrator's parameters are used as they are, and a password given
    // alone is ignored. A failed connect marks the test as failed but still returns the session,
    // because EXPECT_TRUE does not stop the test.
    std::unique_ptr<TvqeSession> LogIn(const std::string& User = {}, const std::string& Password = {}) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (!User.empty()) {
            params->AddValue("UserName", TValue::From(User));
            params->AddValue("Password", TValue::From(Password));
        }
        auto session = rtl::New<TvqeSession>();
        EXPECT_TRUE(session->Connect(params));
        return session;
    }
    // "id:data:parent:name:checked" of every item.
    static std::vector<std::string> Items(const TsidList& List) {
        // Keeps the list's own order, so comparing the result checks the positions as well as the
        // contents.
        std::vector<std::string> items;
        for (Integer i = 0; i < List.Count(); ++i) {
            const TsidItem& item = List.Items(i);
            items.push_back(std::to_string(item.ID) + ":" + std::to_string(item.Data) + ":" +
                            std::to_string(item.Parent) + ":" + item.Name + ":" + (item.Checked ? "+" : "-"));
        }
        return items;
    }

    // Declared before Admin on purpose: members are destroyed in reverse order, so Admin's
    // connection is gone before Firm drops its databases.
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    // Shared with the message box, so the test can still set Answer and read Asked while the box
    // uses it.
    std::shared_ptr<TAnsweringBoxer> Boxer = std::make_shared<TAnsweringBoxer>();
};

TEST(vqeFilterIDs, ARequestIsClearedThenFilledAndADashMeansManaging) {
    TvqeFilterIDsInfo info;
    // Stale results are set first, so that the empty strings expected after MakeFilterIDsInfo
    // prove it clears them.
    info.ResultName = "-";
    info.ResultItems = "{1}";
    EXPECT_TRUE(info.IsManaging());
    MakeFilterIDsInfo(info, "Accounts", "ElmID", "ElmName", "ElmParent", true);
    EXPECT_EQ(info.TableName, "Accounts");
    EXPECT_EQ(info.ParentFld, "ElmParent");
    EXPECT_TRUE(info.UseNone);
    EXPECT_EQ(info.ResultName, "");
    EXPECT_EQ(info.ResultItems, "");
    EXPECT_FALSE(info.IsManaging());
    MakeFilterIDsInfo(info, "Branches", "ElmID", "ElmName", "", "ElmDepartment", "inner join \"X\" on true",
                      "\"ElmInactive\" = false", false);
    EXPECT_EQ(info.DepartmentFld, "ElmDepartment");
    EXPECT_EQ(info.Join.View(), "inner join \"X\" on true");
    EXPECT_EQ(info.Where.View(), "\"ElmInactive\" = false");
    EXPECT_FALSE(info.UseNone);
    EXPECT_EQ(TvqeFilterIDS::FilterRegGuid("Muniments"), "FilterIDs_Muniments");

    const TvqeSelectDataInfo select("Materials");
    EXPECT_EQ(select.TableName, "Materials");
    EXPECT_EQ(select.IDField, "");
    EXPECT_FALSE(select.MultiSelect);
    EXPECT_EQ(select.DataString, "");
}

TEST_F(vqeFilterIDsTest, CandidatesComeByIDWithTheNoneItemFirstAndAllChecked) {
    const std::unique_ptr<TvqeSession> session = LogIn();
    TsidList list(*session);
    TvqeFilterIDsInfo info;
    MakeFilterIDsInfo(info, "DocTypes", "ElmID", "ElmName", "ElmParent", "ElmDepartment", {}, {}, true);
    // Four is the none item plus all three document types: the department field is given, yet the
    // administrator is not restricted by it.
    EXPECT_EQ(list.Load(info), 4);
    EXPECT_EQ(Items(list), (std::vector<std::string>{
                               "0:2147483646:0:" + prmLangs::_("بدون") + ":+",
                               "2147483600:2147483600:0:عقود:+",
                               "2147483601:2147483601:2147483600:عقود الإيجار طويلة الأجل للمستودعات:+",
                               "2147483602:2147483602:0:Letters:+",
                           }));
    // The none item has ID 0 and is found by its data value. Comparing addresses shows that both
    // searches return the list's own item and not a copy.
    EXPECT_EQ(list.FindData(vqeFilterIDs::NoneData), &list.Items(0));
    EXPECT_EQ(list.Find(2147483602), &list.Items(3));
    EXPECT_EQ(list.Find(5), nullptr);

    // The caller's join and where, no parent field, no none item.
    MakeFilterIDsInfo(info, "DocTypes", "ElmID", "ElmName", "", "",
                      "inner join \"ElmGroups\" g on \"ElmDepartment\" = any(g.\"EmgItems\")", "g.\"EmgID\" = 5",
                      false);
    // Group 5 holds {11}, so the join leaves the two types of department 11. The lease type has a
    // stored parent, but with no parent field in the request it comes back with 0.
    EXPECT_EQ(list.Load(info), 2);
    EXPECT_EQ(Items(list), (std::vector<std::string>{
                               "2147483601:2147483601:0:عقود الإيجار طويلة الأجل للمستودعات:+",
                               "2147483602:2147483602:0:Letters:+",
                           }));
}

TEST_F(vqeFilterIDsTest, AUserSeesOnlyHisDepartmentsAndTheKindsHeMayUse) {
    const std::unique_ptr<TvqeSession> session = LogIn("jeddah", "pw");
    TsidList list(*session);
    TvqeFilterIDsInfo info;
    MakeFilterIDsInfo(info, "DocTypes", "ElmID", "ElmName", "ElmParent", "ElmDepartment", {}, {}, false);
    // Type 2147483600 belongs to department 10 and is left out, even though it is the parent of
    // 2147483601, which stays.
    EXPECT_EQ(list.Load(info), 2);
    EXPECT_EQ(list.Items(0).ID, 2147483601);
    EXPECT_EQ(list.Items(1).ID, 2147483602);
    MakeFilterIDsInfo(info, "DocTypes", "ElmID", "ElmName", "ElmParent", false);
    EXPECT_EQ(list.Load(info), 3) << "no department field, no restriction";

    MakeFilterIDsInfo(info, "Muniments", "MunID", "MunName", "", true);
    EXPECT_EQ(list.Load(info), 1) << "no kind of a registered class is his: only the none item";
    const std::unique_ptr<TvqeSession> manager = LogIn();
    TsidList all(*manager);
    // The same request gives the administrator the none item and kinds 7 and 9, so the difference
    // from the count above comes from the session alone.
    EXPECT_EQ(all.Load(info), 3);
}

TEST_F(vqeFilterIDsTest, AGroupKeepsItsOrderAndSignsAndLoadsBackIntoTheList) {
    const std::unique_ptr<TvqeSession> session = LogIn();
    TsidList list(*session);
    TvqeFilterIDsInfo info;
    MakeFilterIDsInfo(info, "DocTypes", "ElmID", "ElmName", "ElmParent", true);
    ASSERT_EQ(list.Load(info), 4);
    list.Items(1).Checked = false;
    list.SaveGroup("DocTypes", "العقود");
    // An empty name saves nothing that can be listed: EnumGroups at the end of this test returns
    // only the two named groups.
    list.SaveGroup("DocTypes", "");
    const TvqeFilterIDS groups(*session);
    // Checked items are written as positive numbers and unchecked ones as negative. The none item
    // goes in by its data, 2147483646, since its ID of 0 could not carry a sign.
    EXPECT_EQ(groups.ReadGroup("DocTypes", "العقود"), "{2147483646,-2147483600,2147483601,2147483602}");
    EXPECT_EQ(Scalar(*Admin, "select \"RegGuid\" || '|' || \"RegData\" from \"Registry\" where \"RegName\" = 'العقود'"),
              "FilterIDs_DocTypes|" + std::to_string(session->UserID()));

    // A stored order: unchecked letters first, then the lease contracts; the rest follows unchecked.
    groups.WriteGroup("DocTypes", "_Last", {-2147483602, 2147483601, 77});
    // Loading again brings back ID order with everything checked, so the earlier unchecking does
    // not leak into the next comparison.
    ASSERT_EQ(list.Load(info), 4);
    // The stored -2147483602 puts Letters first and unchecked, then 2147483601 comes checked. 77
    // matches no candidate and is dropped, and the two items the group does not mention follow in
    // their former order, unchecked.
    EXPECT_TRUE(list.LoadGroup("DocTypes", "_Last"));
    EXPECT_EQ(Items(list), (std::vector<std::string>{
                               "2147483602:2147483602:0:Letters:-",
                               "2147483601:2147483601:2147483600:عقود الإيجار طويلة الأجل للمستودعات:+",
                               "0:2147483646:0:" + prmLangs::_("بدون") + ":-",
                               "2147483600:2147483600:0:عقود:-",
                           }));
    // Saving writes the whole list as it now stands, so 77 disappears and the two items that were
    // not mentioned gain negative entries.
    list.SaveGroup("DocTypes", "_Last");
    EXPECT_EQ(groups.ReadGroup("DocTypes", "_Last"), "{-2147483602,2147483601,-2147483646,-2147483600}");
    EXPECT_FALSE(list.LoadGroup("DocTypes", "missing"));
    EXPECT_EQ(list.Items(1).ID, 2147483601) << "a missing group changes nothing";
    EXPECT_EQ(groups.EnumGroups("DocTypes"), (std::vector<std::string>{"العقود", "_Last"}));
    EXPECT_TRUE(groups.EnumGroups("Accounts").empty());
}

TEST_F(vqeFilterIDsTest, DeletingAGroupAsksFirstAndAnswersWhetherItWent) {
    const std::unique_ptr<TvqeSession> session = LogIn();
    const TvqeFilterIDS groups(*session);
    groups.WriteGroup("Muniments", "المبيعات", {7, -9});
    Boxer->Answer = mcNo;
    // A refusal must return false and also keep the group, which the read through the session
    // below confirms. That read gives only the checked 7 and leaves out -9.
    EXPECT_FALSE(groups.DeleteGroup("Muniments", "المبيعات"));
    EXPECT_EQ(session->MunGroupItems("المبيعات"), "{7}") << "the session reads the same group";
    Boxer->Answer = mcYes;
    TsidList list(*session);
    // Deleting through the list asks the same question as deleting through the groups, and needs
    // no Load before it.
    EXPECT_TRUE(list.DeleteGroup("Muniments", "المبيعات"));
    EXPECT_EQ(groups.ReadGroup("Muniments", "المبيعات"), "");
    // An empty name is turned down without a question, which is why Asked below holds two entries
    // after three deletions were tried.
    EXPECT_FALSE(groups.DeleteGroup("Muniments", ""));
    EXPECT_EQ(Boxer->Asked,
              (std::vector<std::string>{prmLangs::_("Delete: ") + "المبيعات", prmLangs::_("Delete: ") + "المبيعات"}));
    EXPECT_EQ(Boxer->Kinds.front(), msgkWarning);
}

} // namespace
