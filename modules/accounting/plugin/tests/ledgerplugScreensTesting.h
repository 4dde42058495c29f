#pragma once

// What the plug-in's screen tests share: the language chosen as the client
// chooses it, and a fixture with an administrator logged in on a firm
// database of the test PostgreSQL and the accounting agent registered.

#include "modules/accounting/plugin/vqaSeeds.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lpptest {

// The language chosen as a user chooses it, by the local option, loaded
// from the build's store as the client loads it; the direction follows.
struct TStartedLanguage {
    explicit TStartedLanguage(const char* vLanguage) : Start(vLanguage) {
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    }
    ~TStartedLanguage() { prmLangs::FinalizeLanguages(); }
    kvtest::ScopedUserFolders User;
    kvtest::TempDir Dir;
    vqetest::TStartLanguage Start;
};

// A firm database with the accounting agent. A test's SetUp calls this one,
// returns when it skipped, writes its rows and then calls LogIn, so that the
// session reads them. Messages go to a TBoxerOf; the application is left
// in EndDirection.
template <class TBoxerOf> class TScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TGuiAccAgent>("TAccAgent");
    }
    // The administrator's session, the boxer in place and no validator left.
    void LogIn() {
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        sessions->Clear();
        sessions->Add(prmEngines::SessionClass<TvqeSession>());
        Session = vqeSession();
        ASSERT_NE(Session, nullptr);
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        ASSERT_NE(vqaClasses::AccAgent(), nullptr);
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmClasses::FinalizeMsgBox();
        prmEngines::Validator()->Clear();
        prmEngines::Core()->Sessions()->Clear();
        Application()->SetBiDiMode(EndDirection);
    }
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
    std::shared_ptr<TBoxerOf> Boxer = std::make_shared<TBoxerOf>();
    TBiDiMode EndDirection = bdLeftToRight;
};

} // namespace lpptest
