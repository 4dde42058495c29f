// The replication actions of the data-sync menu on the firm database the
// client's first start makes: each asks first and does nothing on a No; a
// database that is no master makes no slave; the master proposes
// "<name>_Slave" in the connection dialog, keeps its own five values under
// "DB…" and makes the slave on the cluster; on the slave the master sync
// form shows the master's stored values with the password masked (never
// logged), a value edited in it serves that run only and a run is registered
// on both databases;
// a user without the administrator's flag gets neither action.

#include "modules/datasync/plugin/dasSeedsTable.h"
#include "modules/datasync/plugin/vqeSyncs.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>

namespace {

struct TsrpBoxerScope {
    explicit TsrpBoxerScope(std::shared_ptr<IMsgBoxer> vBoxer) : Boxer(std::move(vBoxer)) {
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    ~TsrpBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
    std::shared_ptr<IMsgBoxer> Boxer;
};

// Runs vAct on the connection dialog once its modal loop shows it (a window
// of its own, not one of the application's forms).
void OnConnectionDialog(std::function<void(TvqeConnectionParamsForm&)> vAct, int vTries = 100) {
    QTimer::singleShot(20, QCoreApplication::instance(), [vAct, vTries] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TvqeConnectionParamsForm*>(TCustomForm::FormOfWidget(widget));
                form != nullptr && widget->isVisible()) {
                vAct(*form);
                return;
            }
        if (vTries > 0)
            OnConnectionDialog(vAct, vTries - 1);
        else
            ADD_FAILURE() << "the connection dialog never showed";
    });
}

class TsyncplugReplicationTest : public vqetest::TScreensDialogTest {
protected:
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    std::string SlaveExists() {
        return Sql("select count(*) from pg_database where datname = '" + Session->DatabaseName() + "_Slave'");
    }
};

} // namespace

TEST_F(TsyncplugReplicationTest, EachActionAsksFirstAndTheMasterMakesItsSlave) {
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    const TsrpBoxerScope boxing(boxer);
    const std::string name = Session->DatabaseName();
    {
        SCOPED_TRACE("no master: no slave, nothing asked");
        dasSeedsTable::CreateSaleDB(nullptr, nullptr);
        EXPECT_TRUE(boxer->Messages.empty());
        EXPECT_EQ(SlaveExists(), "0");
    }
    {
        SCOPED_TRACE("a No leaves the database as it is");
        boxer->Answer = false;
        dasSeedsTable::MakeMasterDB(nullptr, nullptr);
        EXPECT_EQ(boxer->Messages.size(), 1u);
        EXPECT_TRUE(Session->Connected()) << "nothing done";
    }
    {
        SCOPED_TRACE("a Yes makes it a master, the session disconnected");
        boxer->Answer = true;
        // The change takes a database no one else is connected to.
        Admin.reset();
        dasSeedsTable::MakeMasterDB(nullptr, nullptr);
        EXPECT_FALSE(Session->Connected());
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        Admin = Firm.Connect();
    }
    {
        SCOPED_TRACE("the master proposes <name>_Slave; a cancelled dialog makes nothing");
        OnConnectionDialog([&](TvqeConnectionParamsForm& vForm) {
            EXPECT_EQ(vForm.Edit("DBName")->Text(), name + "_Slave");
            vForm.CancelButton()->Click();
        });
        dasSeedsTable::CreateSaleDB(nullptr, nullptr);
        EXPECT_EQ(SlaveExists(), "0");
        OnConnectionDialog([&](TvqeConnectionParamsForm& vForm) {
            EXPECT_EQ(vForm.Edit("DBPassword")->PasswordChar() != '\0', true) << "the password masked";
            vForm.OKButton()->Click();
        });
        dasSeedsTable::CreateSaleDB(nullptr, nullptr);
        EXPECT_EQ(SlaveExists(), "1");
        EXPECT_EQ(Session->DatabaseName(), name) << "the session stays on the master";
    }
    {
        SCOPED_TRACE("the slave's master sync form: the stored values, the password masked, a run with them");
        (void)Session->Disconnect();
        std::unique_ptr<TprmPGConnection> onSlave = Firm.Connect(name + "_Slave");
        // The test cluster trusts loopback; the master's password as a slave keeps it, enciphered.
        const std::string password = "كلمة'سر-Master7";
        vqetest::Exec(*onSlave, "update \"System\" set \"SysValue\" = '" +
                                    prmClasses::prmTextEncrypt(password) +
                                    "' where \"SysSection\" = 'System' and \"SysIdent\" = 'MasterPassword'");
        std::shared_ptr<IMiscParams> slave = vqetest::AdministratorParams(Firm);
        slave->GetParam("DBName")->SetAsString(name + "_Slave");
        ASSERT_TRUE(Session->Connect(slave));
        auto form = std::make_unique<TvqeSyncsForm>();
        form->UpdateParams(prmClasses::MakeParams());
        EXPECT_EQ(form->MasterNameEdit.Text(), name);
        EXPECT_FALSE(form->MasterHostEdit.Text().empty());
        EXPECT_FALSE(form->MasterPortEdit.Text().empty());
        EXPECT_EQ(form->MasterPasswordEdit.PasswordChar(), '*');
        EXPECT_EQ(form->MasterPasswordEdit.Text(), password) << "deciphered for the run";
        const std::string runs = "select count(*) from \"Syncs\" where \"SyncMode\" = 100";
        const std::string before = vqetest::Scalar(*onSlave, runs);
        const std::string stored = form->MasterNameEdit.Text();
        form->MasterNameEdit.SetText(name + "_Nowhere");
        EXPECT_ANY_THROW((void)form->SyncDataClick()) << "the edited value serves the run";
        form->LoadData();
        EXPECT_EQ(form->MasterNameEdit.Text(), stored) << "and is never written back";
        const size_t logged = vqetest::LogSize();
        EXPECT_TRUE(form->SyncDataClick());
        EXPECT_EQ(std::stoi(vqetest::Scalar(*onSlave, runs)), std::stoi(before) + 1) << "the run registered";
        EXPECT_EQ(vqetest::Scalar(*Admin, runs), vqetest::Scalar(*onSlave, runs)) << "on both";
        EXPECT_EQ(vqetest::LogFrom(logged).find(password), std::string::npos) << "the password never logged";
        onSlave.reset();
        (void)Session->Disconnect();
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        form->LoadData();
        EXPECT_EQ(form->MasterNameEdit.Text() + form->MasterPasswordEdit.Text(), "") << "a master has no master";
    }
    {
        SCOPED_TRACE("a user without the administrator's flag gets neither");
        (void)Session->Disconnect();
        const Integer clerk = [&] {
            vqetest::Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                                  "\"UsrPassword\") values ('clerk', 'clerk', false, '" +
                                      vqeSessions::HashPassword("pw") + "')");
            return std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'"));
        }();
        ASSERT_GT(clerk, 0);
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString("clerk");
        params->GetParam("Password")->SetAsString("pw");
        ASSERT_TRUE(Session->Connect(params));
        boxer->Messages.clear();
        dasSeedsTable::MakeMasterDB(nullptr, nullptr);
        dasSeedsTable::CreateSaleDB(nullptr, nullptr);
        EXPECT_TRUE(boxer->Messages.empty()) << "nothing asked";
        EXPECT_TRUE(Session->Connected());
    }
}
