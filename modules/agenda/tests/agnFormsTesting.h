#pragma once

// What the agenda dialogs' tests share: the firm database the client's first
// start makes, logged in as its administrator or as a user of the test's
// making (with the rules given, as the user card stores them), the seed
// "agnCRMs" in the session's seeds, and every validator message caught.

#include "modules/agenda/agnClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace agnformstest {

class TagnFormsTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        vqetest::TScreensDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind Kind, const std::string& Text, bool&) {
                (Kind == vkError ? Errors : Warnings).push_back(Text);
            });
        AddSeeds();
    }
    void TearDown() override {
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        vqetest::TScreensDialogTest::TearDown();
    }

    // A user without the admin flag, password "pw", with the rules (JSON
    // text of the user card, "" for none); his id.
    Integer AddUser(const std::string& vLogin, const std::string& vRules = "") {
        vqetest::Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                              "\"UsrPassword\", \"UsrRules\") values ('" +
                                  vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "', " +
                                  (vRules.empty() ? std::string("null") : "'" + vRules + "'") + ")");
        return std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + vLogin + "'"));
    }
    // The process's session logged in anew as vLogin (the administrator
    // when empty).
    TagnAgent& LogIn(const std::string& vLogin = "") {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        if (Session != nullptr && Session->Connected()) (void)Session->Disconnect();
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (!vLogin.empty()) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        Session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        EXPECT_TRUE(Session->Connect(params));
        AddSeeds();
        EXPECT_NE(agnAgent(), nullptr);
        return *agnAgent();
    }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    void Run(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    void ClearMessages() {
        Errors.clear();
        Warnings.clear();
    }

    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;

private:
    // The CRM card's seed, whose privileges it checks.
    void AddSeeds() {
        if (Session == nullptr || Session->Capsules() == nullptr) return;
        if (Session->Capsules()->Find("agnCRMs") == nullptr)
            Session->Capsules()->AddNew(rtl::New<TProcSeed>("agnCRMs", TExecuteProc()));
    }
};

} // namespace agnformstest
