// The salaries screens for a clerk who is no administrator, in the client on
// a new firm: given the salaries cards and the edit of contracts only, the
// contracts screen offers Edit and refuses New, End and Delete (each button
// disabled and each action refused); without the clock key's privilege the
// clocks card does not show the key. The clerk is made beside the firm's
// first administrator, as the users screen would store him, and logs in
// through the log-in dialog.
#include "modules/salaries/plugin/tests/salaryplugWalkTesting.h"

#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TsalaryplugRightsWalkTest : public ::testing::Test, protected salwtest::TSalaryplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartSalaryplugWalk();
        if (HasFatalFailure()) return;
        // The salaries cards, the contracts screen with its edit only, and the clocks card without its key.
        vqetest::Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                              "\"UsrPassword\", \"UsrRules\") values ('كاتب الرواتب', 'clerk', false, '" +
                                  vqeSessions::HashPassword("pw") +
                                  "', '[{\"Name\":\"Cards\",\"Security\":2},{\"Name\":\"salContracts\",\"Security\":2},"
                                  "{\"Name\":\"salContracts.EditContract\",\"Security\":2},"
                                  "{\"Name\":\"salClocks\",\"Security\":2}]')");
        Administrator = "clerk";
        Password = "pw";
        prmEngines::RecentItems()->Clear();
        TprmRecentItem::Create(Firm.Name, Firm.Db.Host(), std::to_string(Firm.Db.Port()), Firm.Db.User(), "",
                               Administrator, "", false, false, false, false);
    }
    void TearDown() override { EndSalaryplugWalk(); }
};

TEST_F(TsalaryplugRightsWalkTest, AClerkWithoutTheContractAndKeyPrivilegesIsRefusedThem) {
    const vqetest::TStartLanguage language("");
    const vqetest::TPluginAgents agents;
    struct TButtons {
        bool New = true, Edit = false, End = true, Delete = true;
        bool NewRan = true, DeleteRan = true;
    } buttons;
    bool keyShown = true, clocksOpened = false, contractsOpened = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TCustomForm* contracts = salwtest::OpenScreen(main, "salContracts", "TsalaryplugContractsForm");
        ASSERT_NE(contracts, nullptr);
        contractsOpened = true;
        const auto button = [&](const char* vName) {
            auto* found = dynamic_cast<TButton*>(salwtest::Named(*contracts, vName));
            EXPECT_NE(found, nullptr) << vName;
            return found;
        };
        TButton* newButton = button("NewBtn");
        TButton* editButton = button("EditBtn");
        TButton* endButton = button("EndBtn");
        TButton* deleteButton = button("DeleteBtn");
        ASSERT_TRUE(newButton != nullptr && editButton != nullptr && endButton != nullptr && deleteButton != nullptr);
        buttons.New = newButton->Enabled();
        buttons.Edit = editButton->Enabled();
        buttons.End = endButton->Enabled();
        buttons.Delete = deleteButton->Enabled();
        // A click that reaches a refused button still runs nothing: no dialog, no question.
        Boxer.Boxer->Messages.clear();
        newButton->Click();
        endButton->Click();
        deleteButton->Click();
        vqetest::WalkSettle();
        buttons.NewRan = vqetest::WalkShown<TCustomForm>() != contracts;
        buttons.DeleteRan = !Boxer.Boxer->Messages.empty();
        EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << "refused before it asks";
        EXPECT_TRUE(salwtest::PictureNotBlank(salwtest::Picture(*contracts, "salaryplug-rights-contracts")));
        salwtest::CloseScreen(*contracts);

        auto* clocks = salwtest::OpenScreen(main, "salClocks", "TsalaryplugClocksForm");
        ASSERT_NE(clocks, nullptr);
        clocksOpened = true;
        auto* key = dynamic_cast<TControl*>(salwtest::Named(*clocks, "KeyEdit"));
        ASSERT_NE(key, nullptr);
        keyShown = key->Visible();
        salwtest::CloseScreen(*clocks);
    });
    ASSERT_TRUE(ran) << "the clerk's main window never showed its menu";
    EXPECT_TRUE(contractsOpened);
    EXPECT_TRUE(buttons.Edit) << "the privilege he was given";
    EXPECT_FALSE(buttons.New);
    EXPECT_FALSE(buttons.End);
    EXPECT_FALSE(buttons.Delete);
    EXPECT_FALSE(buttons.NewRan) << "no contract dialog opened";
    EXPECT_FALSE(buttons.DeleteRan) << "no question asked";
    EXPECT_TRUE(clocksOpened);
    EXPECT_FALSE(keyShown) << "the clock's key is kept from a user without its privilege";
}

} // namespace
