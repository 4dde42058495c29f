#pragma once

// What the screens' tests share: a firm database with its administrator, users
// with rules, and the process's ERP session logged in as one of them (the
// controls find it through vqeSession()).

#include "core/screens/vqeDBCtrls.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "base/commons/kvFields.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vqetest {

class TScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = MakeFirmWithAdministrator(Firm);
    }
    void TearDown() override { LogOut(); }

    // A user who is no category, with the rules' JSON (none when empty) and
    // extra columns; his id.
    Integer AddUser(const std::string& vLogin, const std::string& vRules = {}, const std::string& vColumns = {},
                    const std::string& vValues = {}) {
        Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\"" +
                         vColumns + ") values ('" + vLogin + "', '" + vLogin + "', false, '" +
                         vqeSessions::HashPassword("pw") + "'" + vValues + ")");
        const Integer id = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + vLogin + "'"));
        if (!vRules.empty())
            prmDB::TRExecute(*Admin, [&](TkvcSQLCommand& Command) {
                Command.SetSQLText("update \"Users\" set \"UsrRules\" = ?Rules where \"ElmID\" = ?ID");
                kvFields::WriteAsString(Command.Param("Rules"), vRules);
                kvFields::WriteAsInteger(Command.Param("ID"), id);
                (void)Command.Execute(false);
            });
        return id;
    }
    // The process's session, connected as that user.
    TvqeSession* LogIn(const std::string& vUser, const std::string& vPassword = "pw") {
        LogOut();
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        sessions->Add(prmEngines::SessionClass<TvqeSession>());
        TvqeSession* session = vqeSession();
        EXPECT_NE(session, nullptr);
        std::shared_ptr<IMiscParams> params = AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vUser);
        params->GetParam("Password")->SetAsString(vPassword);
        EXPECT_TRUE(session->Connect(params));
        return session;
    }
    TvqeSession* LogInManager() { return LogIn(sAdminName, sAdminPassword); }
    void LogOut() {
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        if (sessions != nullptr) sessions->Clear();
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    void Run(const std::string& vSQL) { Exec(*Admin, vSQL); }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
};

// The keys of the statement's rows on the session's transaction, in order.
inline std::vector<Int64> Keys(TkvcSQLTransaction& vTransaction, const TprmLookupStatement& vStatement,
                               const std::string& vKey) {
    std::vector<Int64> keys;
    prmDBSQLHelper::Reading(vTransaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = vStatement.Open(vTransaction);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
            keys.push_back(kvFields::ReadAsInt64(command->Field(vKey)));
    });
    return keys;
}

} // namespace vqetest
