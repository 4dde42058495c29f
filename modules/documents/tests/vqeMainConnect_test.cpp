// The client's start-up with the library's log-in seed: RunVQE runs the main
// seed, which runs "Connect"; the user types his name and password in the
// log-in dialog and the ERP main window opens; cancelling leaves none.
#include "modules/documents/vqrClasses.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeMain.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <memory>
#include <string>

using vqusertest::PressCancel;
using vqusertest::TDialogDriver;
using vqusertest::TypeAndOK;

namespace {

class TvqeMainConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        // The plug-ins RunVQE loads register nothing that outlives the test.
        vqetest::LoadPluginsBesideTheProgram();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        TprmRecentItem::Create(Firm.Name, Firm.Db.Host(), std::to_string(Firm.Db.Port()), Firm.Db.User(), "",
                               "Manager", "", false, false, false, false);
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Core()->Sessions()->Clear();
        prmEngines::RecentItems()->Clear();
    }
    static TvqeAppInfo Info() { return {"Velqor ERP", "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}", 7, "logo.png"}; }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqusertest::TBoxerScope Boxer;
    // The start-up keeps the recent connections in the local options: the test's own.
    kvtest::ScopedUserFolders User;
    // And the start-up's main seed and its agents' seeds go with the test.
    vqetest::TRegisteredTakenBack Registered;
};

TEST_F(TvqeMainConnectTest, TheLogInDialogLeadsToTheMainWindow) {
    TDialogDriver driver({TypeAndOK(vqetest::sAdminName, vqetest::sAdminPassword)});
    bool opened = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* form = dynamic_cast<TvqeMainForm*>(Application()->MainForm());
        if (form == nullptr || form->MenuBar()->Items().Count() == 0) return;
        opened = vqeSession() != nullptr && vqeSession()->Connected();
        form->Close();
    });
    timer.start(20);
    EXPECT_EQ(RunVQE(Info()), 0);
    EXPECT_EQ(driver.Played(), 1u);
    EXPECT_TRUE(opened);
    Application()->ProcessMessages();
    EXPECT_EQ(vqetest::Scalar(*Admin, "select count(*) from \"Sessions\" where \"SesOutDate\" is not null"), "1")
        << "closing the main window logged out";
}

TEST_F(TvqeMainConnectTest, ACancelledLogInOpensNoMainWindow) {
    TDialogDriver driver({PressCancel()});
    EXPECT_EQ(RunVQE(Info()), 0);
    EXPECT_EQ(driver.Played(), 1u);
    EXPECT_EQ(Application()->MainForm(), nullptr);
    ASSERT_NE(vqeSession(), nullptr);
    EXPECT_FALSE(vqeSession()->Connected());
}

} // namespace
